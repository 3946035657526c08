/*
 * Turns a font name, size and style into an open SDL_ttf font, and wraps and measures UTF-8 text
 * with it. A request goes from name to file to face number; the font is then opened, proved once
 * per file and kept in one shared registry that bounds how many stay open. Layout walks the text
 * code point by code point and measures as it goes. The registry has no lock and owns the fonts,
 * so callers only borrow pointers: trimming has to come before a font is fetched, not while it is
 * in use.
 */
#include "engine/text/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace engine {

namespace {
// For an entry that follows the face, `face` is not the number to open: Resolve works that out on
// a copy at each request.
struct FontFile {
    std::string path;
    int face = 0;
    bool followsFace = false;  // a collection found by itself: draws the face SetFace chose
};

// Indexed by CjkFace value, so the order has to match the enum: "/ja" at 1 is Japanese.
constexpr const char* kFaceSuffix[] = {"/zh-Hans", "/ja", "/ko", "/zh-Hant"};

// Closes a font when its map entry goes. That needs SDL_ttf still running, which is why Shutdown
// clears the map before TTF_Quit.
struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using FontKey = std::tuple<std::string, int, int, int>;  // name, size, style bits, outline

struct Registry {
    std::map<std::string, FontFile> files;
    std::map<FontKey, std::unique_ptr<TTF_Font, FontCloser>> open;
    std::map<FontKey, unsigned long> lastUse;  // of each open font: the uses counted so far
    unsigned long uses = 0;
    // Names whose failure is already logged. Register takes the name out, so a new file can report
    // its own failure.
    std::set<std::string> reported;
    std::map<std::pair<std::string, int>, int> faceIndex;  // (collection, CjkFace) → face number
    bool ttfUp = false;
    // Set by the first search for "FONT", found or not, so a missing font does not cost a disk
    // search at each request.
    bool defaultTried = false;
    CjkFace face = CjkFace::SimplifiedChinese;
    unsigned generation = 1;
};

Registry& Reg()
{
    static Registry r;
    return r;
}

// A failed start leaves ttfUp false, so the next request tries again; the same path restarts
// SDL_ttf after Shutdown.
bool EnsureTtf()
{
    Registry& r = Reg();
    if (r.ttfUp)
        return true;
    if (TTF_Init() != 0) {
        Log::Error(std::string("cannot start the font system: ") + TTF_GetError());
        return false;
    }
    r.ttfUp = true;
    return true;
}

// A "FONT" the game registered first is left alone. Otherwise a path ending in ".ttc" follows the
// chosen face, and any other file uses face 0.
void EnsureDefault()
{
    Registry& r = Reg();
    if (r.defaultTried || r.files.count("FONT"))
        return;
    r.defaultTried = true;
    std::string p = Fonts::DefaultFontPath();
    if (!p.empty())
        r.files["FONT"] = {p, 0, p.ends_with(".ttc")};
}

// The face number of a CJK face in a collection, found by the faces' family names ("… JP",
// "… KR", "… SC", "… TC"); the usual order (JP, KR, SC, TC) when the names do not tell.
int FaceIndexIn(const std::string& path, CjkFace face)
{
    Registry& r = Reg();
    auto key = std::make_pair(path, static_cast<int>(face));
    if (auto it = r.faceIndex.find(key); it != r.faceIndex.end())
        return it->second;
    // Both tables are indexed by CjkFace, whose order is not that of the collection: Korean is 2
    // in the enum but face 1 in the usual order.
    static constexpr const char* tag[] = {" SC", " JP", " KR", " TC"};
    static constexpr int usual[] = {2, 0, 1, 3};
    int found = usual[static_cast<int>(face)];
    // Returned without being stored, so the search by name still happens once the font system
    // starts.
    if (!EnsureTtf())
        return found;
    // Opening past the last face fails and ends the loop; 16 is only a cap.
    for (int i = 0; i < 16; ++i) {
        TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 12, i);
        if (!f)
            break;
        const char* family = TTF_FontFaceFamilyName(f);
        // A monospaced family can end in the same tag ("Noto Sans Mono CJK JP"), so it is ruled
        // out by name.
        const bool match = family && std::string_view(family).ends_with(tag[static_cast<int>(face)]) &&
                           std::string_view(family).find("Mono") == std::string_view::npos;
        TTF_CloseFont(f);
        if (match) {
            found = i;
            break;
        }
    }
    // The fallback number is stored too, so names that do not tell are scanned once per file and
    // face.
    r.faceIndex[key] = found;
    return found;
}

// The file a name draws with: a registered name, or "<name>/<face>" for a collection that
// follows the face (see kFaceSuffix). nullptr when neither.
const FontFile* Resolve(const std::string& name, FontFile& scratch)
{
    Registry& r = Reg();
    if (auto it = r.files.find(name); it != r.files.end()) {
        if (!it->second.followsFace)
            return &it->second;
        // Working on a copy keeps the face number out of the map, where the next SetFace would
        // make it stale.
        scratch = it->second;
        scratch.face = FaceIndexIn(scratch.path, r.face);
        return &scratch;
    }
    // "FONT/ja" matches at f = 1; cutting the 3 bytes of the suffix leaves "FONT", and the face is
    // Japanese whatever SetFace chose.
    for (int f = 0; f < 4; ++f) {
        if (!name.ends_with(kFaceSuffix[f]))
            continue;
        auto base = r.files.find(name.substr(0, name.size() - std::string_view(kFaceSuffix[f]).size()));
        if (base == r.files.end() || !base->second.followsFace)
            return nullptr;
        scratch = base->second;
        scratch.face = FaceIndexIn(scratch.path, static_cast<CjkFace>(f));
        return &scratch;
    }
    return nullptr;
}

// The system's fonts to fall back on, best first (Noto CJK covers every language of the game).
std::vector<FontFile> SystemFonts()
{
    std::vector<FontFile> out;
    std::error_code ec;
    for (const char* p : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                          "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(p, ec))
            out.push_back({p, 0, std::string_view(p).ends_with(".ttc")});
    return out;
}

// Closes the least recently used open fonts past maxOpen: each open face of a large collection
// holds a megabyte or more of its tables, and a window's scale makes many pixel sizes.
void CloseLeastUsed(Registry& r, size_t maxOpen)
{
    // Register, SetFace and failed opens leave counts with no open font behind them. Dropping
    // these first means each key picked below closes a real font.
    std::erase_if(r.lastUse, [&](const auto& kv) { return !r.open.count(kv.first); });
    while (r.open.size() > maxOpen) {
        auto oldest = std::min_element(r.lastUse.begin(), r.lastUse.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
        if (oldest == r.lastUse.end()) {
            r.open.clear();
            break;
        }
        // `oldest` holds the key, so its entry can be erased only after the font is closed.
        r.open.erase(oldest->first);
        r.lastUse.erase(oldest);
    }
}

// Opens the font and proves it by drawing a letter: a damaged file may open and still have no
// glyphs. nullptr when it cannot (TTF_GetError says why).
TTF_Font* OpenChecked(const FontFile& file, int pixelSize)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file.path, ec)) {
        TTF_SetError("%s is not a font file", file.path.c_str());
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.face);
    if (!f)
        return nullptr;
    // Kept per path: further sizes, styles and faces of a proven file skip the probe.
    static std::set<std::string> proven;
    if (proven.count(file.path))
        return f;
    SDL_Surface* probe = TTF_RenderUTF8_Blended(f, "Ag", SDL_Color{255, 255, 255, 255});
    if (!probe) {
        // The registry does not own the font yet, so it has to be closed by hand here.
        TTF_CloseFont(f);
        return nullptr;
    }
    SDL_FreeSurface(probe);
    proven.insert(file.path);
    return f;
}

// Where a line may break before the code point (Chinese and Japanese break between characters;
// Korean is written with spaces between words and, like Latin, breaks at them).
bool IsCjk(char32_t c)
{
    // Hangul syllables (U+AC00 to U+D7AF) lie outside these ranges, which is what keeps Korean
    // words whole in LayoutLines.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing punctuation never starts a line.
bool NoBreakBefore(char32_t c)
{
    switch (c) {
    case U'，': case U'。': case U'、': case U'！': case U'？': case U'：': case U'；': case U'）': case U'」':
    case U'』': case U'》': case U'…': case U',': case U'.': case U'!': case U'?': case U':': case U';': case U')':
        return true;
    default: return false;
    }
}

// Decodes one code point at s[i], advancing i; invalid bytes read as U+FFFD.
char32_t NextCodePoint(const std::string& s, size_t& i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The number of bytes after the lead byte: 0xE4 >> 4 is 0xE, so two follow. A stray
    // continuation byte such as 0x80 gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // A bad lead byte or a sequence cut off by the end uses up one byte, so decoding resumes at
    // the next byte and the caller's loop still moves on.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload, then each further byte adds 6 bits: E4 BD A0 goes 0x4, 0x13D,
    // 0x4F60 (你).
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

float Width(TTF_Font* f, const std::string& s)
{
    if (s.empty())
        return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return static_cast<float>(w);
}

void TrimRight(std::string& s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
        s.pop_back();
}
}  // namespace

void Fonts::Register(const std::string& name, const std::string& path, int faceIndex)
{
    Registry& r = Reg();
    r.files[name] = {path, faceIndex};
    // The prefix match also closes variants such as "FONT/ja", which draw from the same file.
    // Pointers Get returned for these fonts are dead from here on.
    std::erase_if(r.open, [&](const auto& kv) { return std::get<0>(kv.first).starts_with(name); });
    r.reported.erase(name);
    ++r.generation;
}

bool Fonts::Has(const std::string& name)
{
    EnsureDefault();
    const Registry& r = Reg();
    if (r.files.count(name))
        return true;
    // The same rule as in Resolve: a suffixed name counts only when its base follows the face.
    for (const char* suffix : kFaceSuffix)
        if (name.ends_with(suffix)) {
            auto base = r.files.find(name.substr(0, name.size() - std::string_view(suffix).size()));
            return base != r.files.end() && base->second.followsFace;
        }
    return false;
}

void Fonts::SetFace(CjkFace face)
{
    Registry& r = Reg();
    if (r.face == face)
        return;
    r.face = face;
    // A font open under the plain name shows the old face, yet its key is unchanged, so Get would
    // go on returning it. Names like "FONT/ja" are not in `files`; their face is fixed and they
    // stay open.
    std::erase_if(r.open, [&](const auto& kv) {
        auto f = r.files.find(std::get<0>(kv.first));
        return f != r.files.end() && f->second.followsFace;
    });
    ++r.generation;
}

CjkFace Fonts::Face() { return Reg().face; }

unsigned Fonts::Generation() { return Reg().generation; }

CjkFace Fonts::FaceOfScript(const std::string& utf8, CjkFace otherwise)
{
    // The first kana or Hangul decides: "漢字かな" passes over two Han characters and returns Japanese
    // at か.
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
            return CjkFace::Japanese;
        if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF))
            return CjkFace::Korean;
    }
    return otherwise;
}

std::string Fonts::FontForScript(const std::string& name, const std::string& utf8)
{
    EnsureDefault();
    Registry& r = Reg();
    auto it = r.files.find(name);
    // A name that already has a suffix is not in `files`, so it comes back unchanged and gets no
    // second one.
    if (it == r.files.end() || !it->second.followsFace)
        return name;
    const CjkFace face = FaceOfScript(utf8, r.face);
    return face == r.face ? name : name + kFaceSuffix[static_cast<int>(face)];
}

std::string Fonts::DefaultFontPath()
{
    std::error_code ec;
    if (const char* f = std::getenv("VOSSIK_FONT"); f && *f && std::filesystem::exists(f, ec))
        return f;
    const std::string shipped = ResourceDir() + "/Fonts/FONT.ttc";
    if (std::filesystem::exists(shipped, ec))
        return shipped;
    for (const char* p : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                          "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc"})
        if (std::filesystem::exists(p, ec))
            return p;
    return {};
}

TTF_Font* Fonts::Get(const std::string& name, int pixelSize, bool bold, bool italic, bool underline, int outline)
{
    if (!EnsureTtf())
        return nullptr;
    EnsureDefault();
    Registry& r = Reg();
    // Done before the key is built, so sizes of zero and below share the font of size 1.
    pixelSize = std::max(1, pixelSize);
    const int style = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0) |
                      (underline ? TTF_STYLE_UNDERLINE : 0);
    FontKey key{name, pixelSize, style, outline};
    // Counted before the lookup, so a font that is already open is marked as used too.
    r.lastUse[key] = ++r.uses;
    if (auto it = r.open.find(key); it != r.open.end())
        return it->second.get();
    // A frame may ask for many sizes at once: keep to the bound here too (the fonts closed were
    // asked for at least kMaxOpen − 1 uses ago).
    CloseLeastUsed(r, Fonts::kMaxOpen - 1);
    r.lastUse[key] = r.uses;  // closed with its stale entries above
    FontFile scratch;
    const FontFile* file = Resolve(name, scratch);
    if (!file) {
        if (r.reported.insert(name).second)
            Log::Error("font '" + name + "' is not registered (is fonts-noto-cjk installed?)");
        return nullptr;
    }
    TTF_Font* f = OpenChecked(*file, pixelSize);
    if (!f && name == "FONT") {
        // The game's own font is damaged: any system font that opens is better than no text.
        const std::string damaged = file->path;
        for (FontFile fallback : SystemFonts()) {
            if (fallback.followsFace)
                fallback.face = FaceIndexIn(fallback.path, r.face);
            // The damaged file may itself be one of the candidates, so it is skipped by path.
            if (fallback.path == damaged || !(f = OpenChecked(fallback, pixelSize)))
                continue;
            Log::Error("font 'FONT' from " + damaged + " cannot be used (" + TTF_GetError() + "); using " +
                       fallback.path + " instead");
            fallback.face = 0;
            // Stored under the name so that later sizes go straight to this file. `damaged` is a
            // copy because `file` may point at the very entry overwritten here.
            r.files["FONT"] = fallback;
            file = &r.files["FONT"];
            break;
        }
    }
    if (!f) {
        if (r.reported.insert(name).second)
            Log::Error("cannot open font '" + name + "' from " + file->path + ": " + TTF_GetError());
        return nullptr;
    }
    // Style and outline are part of the key, so they are set once and no two callers change one
    // font under each other.
    TTF_SetFontStyle(f, style);
    TTF_SetFontOutline(f, outline);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    r.open[key].reset(f);
    return f;
}

void Fonts::Trim(size_t maxOpen)
{
    CloseLeastUsed(Reg(), maxOpen);
}

// Registrations and the chosen face stay, so a later Get can start SDL_ttf again and reopen fonts.
void Fonts::Shutdown()
{
    Registry& r = Reg();
    r.open.clear();
    if (r.ttfUp) {
        TTF_Quit();
        r.ttfUp = false;
    }
}

std::vector<TextLine> LayoutLines(TTF_Font* font, const std::string& utf8, float wrapWidth)
{
    std::vector<TextLine> lines;
    size_t start = 0;
    // With `<=`, a text ending in '\n' yields a last empty line ("a\n" gives "a" and ""), and an
    // empty text yields one empty line.
    while (start <= utf8.size()) {
        size_t nl = utf8.find('\n', start);
        std::string para = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r')
            para.pop_back();
        if (wrapWidth <= 0 || Width(font, para) <= wrapWidth) {
            lines.push_back({para, Width(font, para)});
        } else {
            // Greedy: grow the line one code point at a time, remembering the last break chance.
            std::string line;
            size_t lastBreak = std::string::npos;  // byte length of `line` at the last chance
            size_t i = 0;
            char32_t prev = 0;
            while (i < para.size()) {
                size_t before = i;
                char32_t cp = NextCodePoint(para, i);
                // The chance lies before cp. For "你好。" with room for two characters, 好 sets it at
                // 3 bytes and 。 sets none, so the cut gives "你" and "好。".
                if (!line.empty() && !NoBreakBefore(cp) && (cp == U' ' || IsCjk(cp) || IsCjk(prev) || prev == U' '))
                    lastBreak = line.size();
                std::string candidate = line + para.substr(before, i - before);
                // A space may hang past the edge, as it is trimmed when the line is cut. A
                // character wider than the width still gets a line of its own, because an empty
                // line is not cut.
                if (!line.empty() && Width(font, candidate) > wrapWidth && cp != U' ') {
                    // With no chance seen, the word is cut right before cp.
                    size_t cut = (lastBreak != std::string::npos && lastBreak > 0) ? lastBreak : line.size();
                    std::string head = line.substr(0, cut);
                    std::string rest = line.substr(cut);
                    TrimRight(head);
                    lines.push_back({head, Width(font, head)});
                    size_t lead = rest.find_first_not_of(' ');
                    line = lead == std::string::npos ? std::string() : rest.substr(lead);
                    line += para.substr(before, i - before);
                    // The old value counted bytes of the line just cut.
                    lastBreak = std::string::npos;
                } else {
                    line = std::move(candidate);
                }
                prev = cp;
            }
            TrimRight(line);
            lines.push_back({line, Width(font, line)});
        }
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

TextMetrics MeasureText(const std::string& utf8, const TextStyle& style)
{
    TextMetrics m;
    // Has to come before Get: trimming afterwards could close the font being measured with.
    Fonts::Trim();
    const int px = static_cast<int>(std::lround(style.size));
    TTF_Font* f = Fonts::Get(style.font, px, style.bold, style.italic, style.underline);
    if (!f)
        return m;
    m.lineHeight = static_cast<float>(TTF_FontLineSkip(f));
    // An empty text reports its line height but no lines.
    if (utf8.empty())
        return m;
    const float outline = std::max(0.0f, style.outline);
    // The outline takes room on both sides: a wrapWidth of 200 with outline 2 leaves 196. The
    // floor of 1 matters because LayoutLines reads zero or less as no wrapping.
    auto lines = LayoutLines(f, utf8, style.wrapWidth > 0 ? std::max(1.0f, style.wrapWidth - 2 * outline) : 0);
    m.lineCount = static_cast<int>(lines.size());
    float w = 0;
    for (auto& l : lines)
        w = std::max(w, l.width);
    m.size.x = w + 2 * outline;
    // Spacing goes between lines only: 2 lines of 40 with spacing 4 and outline 2 give 80 + 4 + 4
    // = 88.
    m.size.y = m.lineCount * m.lineHeight + (m.lineCount - 1) * style.lineSpacing + 2 * outline;
    return m;
}

}  // namespace engine
