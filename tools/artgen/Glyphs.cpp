/*
 * Turns code points and UTF-8 text into tightly cropped images with FreeType, using one colour
 * bitmap font and one text font. A recipe string passes through ParseCodePoint to Emoji, which
 * loads the bitmap, crops it and scales it; Text decodes a string and blends its glyphs along one
 * line. Both faces stay open as long as the object lives. Loading a glyph overwrites the slot
 * inside its face, so even the const methods change shared state, and one object must not serve
 * two threads at once.
 */
#include "Glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace artgen {

// Plain FreeType handles that do not free themselves; the constructor's error paths and the
// destructor release them.
struct GlyphSource::Faces {
    FT_Library lib = nullptr;
    FT_Face emoji = nullptr;
    FT_Face text = nullptr;
};

GlyphSource::GlyphSource(const std::string& emojiFont, const std::string& textFont) : faces(std::make_unique<Faces>())
{
    if (FT_Init_FreeType(&faces->lib) != 0) throw std::runtime_error("FreeType failed to start");
    // A constructor that throws gets no destructor call, so from here on each failure releases by
    // hand whatever was opened before it.
    if (FT_New_Face(faces->lib, emojiFont.c_str(), 0, &faces->emoji) != 0) {
        FT_Done_FreeType(faces->lib);
        throw std::runtime_error("cannot open emoji font " + emojiFont);
    }
    // Selects the font's first fixed bitmap size once; Emoji relies on it and does its own
    // scaling.
    if (faces->emoji->num_fixed_sizes < 1 || FT_Select_Size(faces->emoji, 0) != 0) {
        FT_Done_Face(faces->emoji);
        FT_Done_FreeType(faces->lib);
        throw std::runtime_error("emoji font has no bitmap strike: " + emojiFont);
    }
    if (FT_New_Face(faces->lib, textFont.c_str(), 0, &faces->text) != 0) {
        FT_Done_Face(faces->emoji);
        FT_Done_FreeType(faces->lib);
        throw std::runtime_error("cannot open text font " + textFont);
    }
}

GlyphSource::~GlyphSource()
{
    // Faces belong to the library and must be closed before it.
    FT_Done_Face(faces->text);
    FT_Done_Face(faces->emoji);
    FT_Done_FreeType(faces->lib);
}

// FreeType returns index 0 for a character the font does not map.
bool GlyphSource::HasEmoji(uint32_t codePoint) const { return FT_Get_Char_Index(faces->emoji, codePoint) != 0; }

namespace {

Image Crop(const Image& img)
{
    // The box starts inside out, so the first visible pixel sets all four sides, and x1 stays -1
    // if there is none.
    int x0 = img.Width(), y0 = img.Height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.At(x, y).a > 0.02f) {
                x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y);
            }
    // A blank image becomes one pixel, so callers never get a zero size to divide by.
    if (x1 < 0) return Image(1, 1);
    Image out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.At(x - x0, y - y0) = img.At(x, y);
    return out;
}

}  // namespace

Image GlyphSource::Emoji(uint32_t codePoint, int size) const
{
    FT_UInt index = FT_Get_Char_Index(faces->emoji, codePoint);
    if (index == 0) throw std::runtime_error("the emoji font has no picture for code point " + std::to_string(codePoint));
    // The loop below reads four bytes per pixel, so a grey bitmap must be refused here.
    if (FT_Load_Glyph(faces->emoji, index, FT_LOAD_COLOR) != 0 || faces->emoji->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA)
        throw std::runtime_error("cannot load colour emoji " + std::to_string(codePoint));
    const FT_Bitmap& bm = faces->emoji->glyph->bitmap;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Rows are pitch bytes apart, which may be more than w * 4.
        const uint8_t* row = bm.buffer + y * bm.pitch;
        for (int x = 0; x < w; ++x) {
            uint8_t* o = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            o[0] = row[x * 4 + 2]; o[1] = row[x * 4 + 1]; o[2] = row[x * 4 + 0]; o[3] = row[x * 4 + 3];
        }
    }
    Image img = Crop(Image::FromRgba8(w, h, rgba.data(), true));  // FreeType hands out premultiplied BGRA
    // The longer side becomes size and the shape is kept: 136 x 128 at size 68 gives 68 x 64.
    float scale = static_cast<float>(size) / std::max(img.Width(), img.Height());
    int nw = std::max(1, static_cast<int>(img.Width() * scale + 0.5f));
    int nh = std::max(1, static_cast<int>(img.Height() * scale + 0.5f));
    return Resize(img, nw, nh);
}

namespace {

std::vector<uint32_t> DecodeUtf8(const std::string& s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length; 0 marks a byte that cannot start one.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) throw std::invalid_argument("malformed UTF-8 text: " + s);
        // Keeps the lead byte's payload, to which each further byte adds six bits: C3 A9 gives 3,
        // then 3 * 64 + 41 = 233, the letter é.
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += len;
    }
    return out;
}

}  // namespace

Image GlyphSource::Text(const std::string& utf8, int pixelSize, Color color) const
{
    FT_Set_Pixel_Sizes(faces->text, 0, static_cast<FT_UInt>(pixelSize));
    std::vector<uint32_t> cps = DecodeUtf8(utf8);
    // A roomy canvas of one em per character plus two, trimmed by Crop at the end. Pixels that
    // still fall outside are skipped.
    int width = pixelSize * static_cast<int>(cps.size() + 2), height = pixelSize * 2;
    Image img(width, height);
    float penX = static_cast<float>(pixelSize) / 2;
    int baseline = pixelSize * 3 / 2;
    for (uint32_t cp : cps) {
        if (FT_Load_Char(faces->text, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = faces->text->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // bitmap_top counts upwards from the baseline while image rows count downwards, hence the
        // subtraction.
        int ox = static_cast<int>(penX) + g->bitmap_left, oy = baseline - g->bitmap_top;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                int px = ox + static_cast<int>(x), py = oy + static_cast<int>(y);
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                float a = bm.buffer[y * bm.pitch + x] / 255.0f * color.a;
                Pixel& p = img.At(px, py);
                float k = 1 - a;
                // Blends over what is there in premultiplied form, so overlapping neighbours do
                // not erase each other.
                p = {color.r * a + p.r * k, color.g * a + p.g * k, color.b * a + p.b * k, a + p.a * k};
            }
        // Advances come in 64ths of a pixel: 1312 is 20.5. The pen keeps the fraction, so rounding
        // errors do not add up.
        penX += static_cast<float>(g->advance.x) / 64.0f;
    }
    return Crop(img);
}

// Accepts either U+ and hex digits or the emoji itself.
uint32_t ParseCodePoint(const std::string& text)
{
    if (text.size() > 2 && (text[0] == 'U' || text[0] == 'u') && text[1] == '+') {
        size_t used = 0;
        unsigned long v = std::stoul(text.substr(2), &used, 16);
        // stoul stops quietly at the first character that is not hex, so this check rejects input
        // such as U+1F6xyz.
        if (used != text.size() - 2) throw std::invalid_argument("bad code point \"" + text + "\"");
        return static_cast<uint32_t>(v);
    }
    std::vector<uint32_t> cps = DecodeUtf8(text);
    // A trailing variation selector only asks for emoji presentation; the font maps the base.
    if (!cps.empty() && cps.back() == 0xFE0F) cps.pop_back();
    // Emoji built from several code points, such as flags, are refused, because Emoji looks up a
    // single one.
    if (cps.size() != 1) throw std::invalid_argument("expected one emoji, got \"" + text + "\"");
    return cps[0];
}

}  // namespace artgen
