// A test scene drawn headless and written as a PNG (build/screenshots/media_scene.png) to be
// looked at: the tiles of one skin, text in five scripts, a countdown ring, bars, a panel and
// a running particle burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/World.h"
#include "engine/particles/Particles.h"
#include "engine/render/Renderer.h"
#include "engine/text/Fonts.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// A file that cannot be opened reads as an empty vector, because both iterators then stand at the
// end. Nothing is reported here; the callers check what the decoder or the parser makes of the
// bytes.
std::vector<uint8_t> ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The skin with the most numbered pictures in the art's staging folders ("<skin><n>.png").
std::vector<fs::path> FindSkinTiles()
{
    std::map<std::string, std::vector<std::pair<int, fs::path>>> skins;
    std::error_code ec;
    const fs::path staging = VOSSIK_STAGING_DIR;
    if (!fs::exists(staging, ec))
        return {};
    for (auto& e : fs::recursive_directory_iterator(staging, ec)) {
        const std::string leaf = e.path().filename().string();
        if (!e.is_regular_file(ec) || !leaf.ends_with(".png"))
            continue;
        const std::string stem = leaf.substr(0, leaf.size() - 4);
        // Walks back over the trailing digits, so that d ends as the length of the prefix:
        // "tile12" stops at d = 4. Names without a number, names that are all digits and numbers
        // of more than four digits are passed over, which also keeps std::stoi within an int.
        size_t d = stem.size();
        while (d > 0 && std::isdigit(static_cast<unsigned char>(stem[d - 1])))
            --d;
        if (d == 0 || d == stem.size() || stem.size() - d > 4)
            continue;
        // The folder is part of the key, so equal prefixes in two folders count as two skins.
        // "a/tile12.png" goes under "a/tile" as the pair (12, path).
        skins[e.path().parent_path().string() + "/" + stem.substr(0, d)].push_back({std::stoi(stem.substr(d)), e.path()});
    }
    std::vector<std::pair<int, fs::path>> best;
    // The comparison is strict, so of two skins with equally many tiles the one earlier in key
    // order stays. The two words are looked for in the whole key, folder included.
    for (auto& [name, tiles] : skins)
        if (tiles.size() > best.size() && name.find("背景") == std::string::npos && name.find("主题") == std::string::npos)
            best = tiles;
    // Pairs sort by their number first, so tile 2 comes before tile 10, which a sort by file name
    // would turn round.
    std::sort(best.begin(), best.end());
    std::vector<fs::path> out;
    for (auto& t : best)
        out.push_back(t.second);
    return out;
}

// Loads an effect from the source tree. ASSERT macros need a void function, so a failed parse is
// only recorded with EXPECT and the null model still goes back to the caller, with the test
// running on.
std::shared_ptr<EffectModel> Model(const std::string& name)
{
    auto bytes = ReadFile(fs::path(VOSSIK_SOURCE_DIR) / "content/effects" / (name + ".effect.json"));
    std::string err;
    auto m = EffectModel::Parse(std::string(bytes.begin(), bytes.end()), name, &err);
    EXPECT_TRUE(m) << err;
    return m;
}
}  // namespace

TEST(MediaScene, DrawsTilesTextsRingAndParticlesIntoAPng)
{
    if (!Fonts::Has("FONT"))
        GTEST_SKIP() << "the game font is not installed";
    World world;
    auto r = Renderer::CreateHeadless(1080, 1920);
    ASSERT_TRUE(r);
    r->SetClearColor(Color::FromHex(0x243B55));
    const Affine2D I = Affine2D::Identity();

    // Tiles: the art's skin when it has been built, else numbered stand-ins.
    std::vector<TextureRef> tiles;
    for (auto& p : FindSkinTiles()) {
        std::string err;
        auto t = r->LoadTexture(ReadFile(p), p.filename().string(), &err);
        ASSERT_TRUE(t) << err;
        tiles.push_back(t);
    }

    auto& clear = world.CreateObject("clear").AddComponent<ParticleEffect>();
    clear.hosted = true;
    clear.SetModel(Model("ClesrEffect"));
    clear.Play();
    auto& gold = world.CreateObject("gold").AddComponent<ParticleEffect>();
    gold.hosted = true;
    gold.SetModel(Model("Gold"));
    gold.Play();
    // Both effects are already playing when the world moves 0.12 s. The extra 0.6 s is asked of
    // gold alone, so the frame shows the two at different ages.
    world.StepSeconds(0.12);
    gold.Simulate(0.6f);

    auto ring = BuiltinParticleTexture(*r, "builtin:ring");
    auto white = r->WhiteTexture();

    // The callback captures the test's locals by reference and runs inside RenderFrame below, so
    // the tiles, the ring and both effects must live until then. Its sixteen background bands
    // stand 120 apart and fill the height of 1920; each is 121 high and overlaps the next by one,
    // so that no seam shows.
    r->AddLayer(0, [&](Renderer& rr) {
        // Background gradient bands and a title.
        for (int i = 0; i < 16; ++i)
            rr.FillRect({0, i * 120.0f, 1080, 121}, I, {0.14f + i * 0.012f, 0.23f + i * 0.008f, 0.33f + i * 0.01f, 1});
        TextStyle title;
        title.size = 64;
        title.bold = true;
        title.align = TextAlign::Center;
        title.outline = 4;
        title.outlineColor = Color::FromHex(0x7A3E00);
        title.color = Color::FromHex(0xFFD54A);
        rr.DrawText("vossik media test", title, {0, 30, 1080, 90}, I);

        // Board panel with tiles, 6 columns.
        rr.FillRoundedRect({40, 140, 1000, 860}, 36, I, {1, 1, 1, 0.18f});
        const int cols = 6;
        const int count = tiles.empty() ? 30 : static_cast<int>(tiles.size());
        const float cell = 1000.0f / cols, pad = 8;
        TextStyle num;
        num.size = 44;
        num.align = TextAlign::Center;
        num.vAlign = TextVAlign::Middle;
        num.color = Color::FromHex(0x3A2A10);
        for (int i = 0; i < count && i < 36; ++i) {
            // Each cell is 1000 / 6 = 166.7 wide and 150 high, with 8 left free on every side.
            // Tile 8 is in column 2, row 1: x = 40 + 333.3 + 8 = 381.3 and y = 150 + 150 + 8 =
            // 308.
            const Rect box{40 + (i % cols) * cell + pad, 150 + (i / cols) * (cell * 0.9f) + pad, cell - 2 * pad,
                           cell * 0.9f - 2 * pad};
            if (!tiles.empty()) {
                rr.DrawImage(*tiles[i], box, I);
            } else {
                rr.FillRoundedRect(box, 20, I, Color::FromHex(0xFFF3D6));
                rr.DrawText(std::to_string(i + 1), num, box, I);
            }
        }

        // Five scripts, one style each.
        TextStyle t;
        t.size = 50;
        t.color = Color::White();
        const char* lines[] = {"Level 12 — Well done!", "Уровень 12 — Отлично!", "レベル12 — よくできました",
                               "레벨 12 — 잘했어요!", "第12关 — 恭喜过关"};
        for (int i = 0; i < 5; ++i) {
            TextStyle s = t;
            // Goes through the alignment values 0, 1, 2, 0, 1, so the last two lines repeat the
            // alignments of the first two.
            s.align = static_cast<TextAlign>(i % 3);
            if (i == 4) {
                s.outline = 3;
                s.outlineColor = Color::FromHex(0xB0003A);
            }
            rr.DrawText(lines[i], s, {60, 1030.0f + i * 70, 620, 70}, I);
        }
        // Line breaking in a box.
        TextStyle wrap;
        wrap.size = 34;
        // The same width as the text box below, which leaves 20 free on both sides of the 340 wide
        // panel.
        wrap.wrapWidth = 300;
        wrap.color = Color::FromHex(0xCFE8FF);
        rr.FillRoundedRect({700, 1030, 340, 340}, 24, I, {0, 0, 0, 0.25f});
        rr.DrawText("Tap two equal tiles to link them. 连接两个相同的图块！", wrap, {720, 1045, 300, 320}, I);

        // Countdown ring: a track, the filled share, the seconds.
        const Rect ringBox{90, 1420, 300, 300};
        ImageDraw track;
        track.tint = {1, 1, 1, 0.25f};
        rr.DrawImage(*ring, ringBox, I, track);
        ImageDraw fill;
        fill.tint = Color::FromHex(0x6CFF8E);
        // Drawn over the faint track in the same box, so the uncovered 35 % of the track stays
        // visible. 0.65 of a turn is 234 degrees, clockwise from the top. The number in the middle
        // is a fixed text and is not worked out from this share.
        fill.fill = {FillMethod::Radial360, 0, 0.65f, true};
        rr.DrawImage(*ring, ringBox, I, fill);
        TextStyle secs;
        secs.size = 96;
        secs.bold = true;
        secs.align = TextAlign::Center;
        secs.vAlign = TextVAlign::Middle;
        rr.DrawText("18", secs, ringBox, I);

        // A progress bar (horizontal fill) and a rotated quad.
        rr.FillRoundedRect({450, 1460, 560, 50}, 25, I, {0, 0, 0, 0.35f});
        ImageDraw bar;
        bar.tint = Color::FromHex(0xFFB13B);
        // 0.7 of the 550 wide bar: it is filled from x = 455 to 840.
        bar.fill = {FillMethod::Horizontal, 0, 0.7f, true};
        rr.DrawImage(*white, {455, 1465, 550, 40}, I, bar);
        ImageDraw quad;
        quad.tint = Color::FromHex(0xFF6F91);
        // The pivot (80, 80) is the middle of the 160 × 160 box, so the quad turns about its own
        // centre, which lands on (600, 1640).
        rr.DrawImage(*white, {0, 0, 160, 160}, Affine2D::FromPlacement({600, 1640}, {80, 80}, {1, 1}, 30), quad);
        rr.DrawLine({700, 1600}, {1000, 1700}, 34, I, Color::FromHex(0xFFE066));

        // Particles: the clear burst over a tile and the gold fountain.
        clear.Draw(rr, Affine2D::Translate({40 + cell * 2.5f, 150 + cell * 0.9f * 2.5f}));
        gold.Draw(rr, Affine2D::Translate({850, 1800}) * Affine2D::Scale({0.6f, 0.6f}));
    });
    r->RenderFrame();

    const fs::path out = fs::path(VOSSIK_BINARY_DIR) / "screenshots" / "media_scene.png";
    fs::create_directories(out.parent_path());
    std::string err;
    ASSERT_TRUE(r->SavePng(out.string(), &err)) << err;
    // The picture itself is judged by eye; the size is only a rough floor that catches a nearly
    // empty one.
    EXPECT_GT(fs::file_size(out), 10000u);
    // No step has run since the world stood at 0.12 s, so this counts the particles that were in
    // the picture.
    EXPECT_GT(clear.ParticleCount(), 10u);
    // The depth is unsigned, so below 1 means 0: whatever was drawn has popped each clip it
    // pushed.
    EXPECT_LT(r->ClipDepth(), 1u);
}
