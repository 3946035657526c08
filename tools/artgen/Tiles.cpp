// Tile pictures: one emoji per value on a raised, rounded tile face coloured per skin.
#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "Generators.h"

namespace artgen {

namespace {

struct Face {
    Color top, bottom, side, outline;
};

Image RenderTile(GlyphSource& glyphs, uint32_t cp, int size, const Face& face, float emojiScale)
{
    Image img(size, size);
    float s = size / 160.0f;  // the layout below is drawn for 160 px and scaled
    float x0 = 7 * s, x1 = size - 7 * s, top = 5 * s, faceBottom = size - 19 * s, body = size - 9 * s;
    float radius = 28 * s;
    // Soft shadow under the block.
    Fill(img, RoundBox({x0 + 2 * s, top + 8 * s, x1 - 2 * s, body + 5 * s}, radius), Solid({0.15f, 0.1f, 0.2f, 1}),
         12 * s, 0.28f);
    // The block's side (its thickness shows below the face).
    Fill(img, RoundBox({x0, top + 4 * s, x1, body}, radius),
         Linear(0, faceBottom, face.side, 0, body, Darken(face.side, 0.18f)));
    Stroke(img, RoundBox({x0, top + 4 * s, x1, body}, radius), 2.0f * s, Solid(face.outline), 0.9f);
    // The face.
    Rect f{x0 + 1 * s, top, x1 - 1 * s, faceBottom};
    Fill(img, RoundBox(f, radius - 2 * s), Linear(0, f.y0, face.top, 0, f.y1, face.bottom));
    // A thin light rim inside the face and a gloss across its top.
    Stroke(img, RoundBox({f.x0 + 3 * s, f.y0 + 3 * s, f.x1 - 3 * s, f.y1 - 3 * s}, radius - 5 * s), 2.0f * s,
           Solid({1, 1, 1, 1}), 0.65f);
    Fill(img, Intersect(RoundBox({f.x0 + 6 * s, f.y0 + 5 * s, f.x1 - 6 * s, f.y1 - 6 * s}, radius - 8 * s),
                        Ellipse(size / 2.0f, f.y0 - 30 * s, 120 * s, 75 * s)),
         Linear(0, f.y0, {1, 1, 1, 0.55f}, 0, f.y0 + 45 * s, {1, 1, 1, 0.0f}));
    // The picture, centred on the face.
    int em = static_cast<int>(std::lround(104 * s * emojiScale));
    Image pic = EmojiWithShadow(glyphs, cp, em);
    float cx = (f.x0 + f.x1) / 2, cy = (f.y0 + f.y1) / 2 + 1 * s;
    Draw(img, pic, std::round(cx - pic.Width() / 2.0f), std::round(cy - pic.Height() / 2.0f));
    return img;
}

}  // namespace

void AddTileJobs(const Recipes& r, std::vector<Job>& jobs)
{
    int size = r.skins.at("tileSize").get<int>();
    for (const auto& skin : r.skins.at("skins")) {
        std::string name = skin.at("name").get<std::string>();
        const auto& fc = skin.at("face");
        Face face{Hex(fc.at("top")), Hex(fc.at("bottom")), Hex(fc.at("side")), Hex(fc.at("outline"))};
        std::unordered_set<uint32_t> seen;
        int value = 0;
        for (const auto& e : skin.at("emoji")) {
            uint32_t cp = ParseCodePoint(e.get<std::string>());
            if (!seen.insert(cp).second)
                throw std::runtime_error("skin \"" + name + "\" lists emoji " + e.get<std::string>() + " twice");
            ++value;
            float scale = skin.value("emojiScale", 1.0f);
            jobs.push_back([=](GlyphSource& glyphs, Sink& sink) {
                Picture pic;
                pic.packs = {"gamestage"};
                pic.name = name + std::to_string(value);
                pic.file = "tiles/" + pic.name;
                pic.group = "tiles";
                pic.note = "tile of skin " + name + ", value " + std::to_string(value);
                pic.image = RenderTile(glyphs, cp, size, face, scale);
                pic.mode = PngMode::Indexed;
                sink.Add(std::move(pic));
            });
        }
    }
}

}  // namespace artgen
