// The asset build's pictures: the catalogue the UI designers read is what the generator makes,
// every picture decodes at its stated size, tile skins are complete and distinct, and the
// palette reduction keeps smooth gradients smooth.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Png.h"

namespace {

nlohmann::json ReadJson(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return nlohmann::json::parse(in);
}

struct Row {
    std::string file;
    int width, height;
};

// The catalogue table of content/art/README.md, by "pack/name".
std::map<std::string, Row> Catalogue()
{
    std::ifstream in(std::string(VOSSIK_ART_RECIPES) + "/README.md");
    std::map<std::string, Row> rows;
    std::string line;
    bool inside = false;
    std::regex row(R"(^\| ([^|]+) \| ([^|]+) \| ([^|]+) \| (\d+) × (\d+) \|)");
    while (std::getline(in, line)) {
        if (line.find("<!-- catalogue -->") != std::string::npos) inside = true;
        if (line.find("<!-- /catalogue -->") != std::string::npos) inside = false;
        std::smatch m;
        if (inside && std::regex_search(line, m, row))
            rows[m[2].str() + "/" + m[1].str()] = {m[3].str(), std::stoi(m[4]), std::stoi(m[5])};
    }
    return rows;
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Decoded Decode(const std::string& path)
{
    Decoded d;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return d;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    d.width = s->w;
    d.height = s->h;
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        d.rgba.insert(d.rgba.end(), p, p + s->w * 4);
    }
    SDL_FreeSurface(s);
    return d;
}

TEST(ArtgenTest, CatalogueListsExactlyThePicturesMadeAndEachDecodesAtItsSize)
{
    std::map<std::string, Row> catalogue = Catalogue();
    nlohmann::json manifest = ReadJson(VOSSIK_ART_MANIFEST);
    ASSERT_GT(catalogue.size(), 300u);
    std::set<std::string> made;
    for (const auto& e : manifest) {
        std::string key = e.at("pack").get<std::string>() + "/" + e.at("name").get<std::string>();
        made.insert(key);
        auto it = catalogue.find(key);
        EXPECT_NE(it, catalogue.end()) << key << " is made but missing from the catalogue";
        Decoded d = Decode(e.at("path"));
        ASSERT_GT(d.width, 0) << "cannot decode " << e.at("path");
        if (it != catalogue.end()) {
            EXPECT_EQ(e.at("file").get<std::string>(), it->second.file) << key;
            EXPECT_EQ(d.width, it->second.width) << key;
            EXPECT_EQ(d.height, it->second.height) << key;
        }
    }
    for (const auto& [key, row] : catalogue) EXPECT_TRUE(made.count(key)) << key << " is catalogued but not made";
}

TEST(ArtgenTest, NamesTheGameLooksUpAreMade)
{
    nlohmann::json manifest = ReadJson(VOSSIK_ART_MANIFEST);
    std::set<std::string> made;
    for (const auto& e : manifest) made.insert(e.at("pack").get<std::string>() + "/" + e.at("name").get<std::string>());
    std::vector<std::string> wanted = {"gamestage/连接线", "gamestage/提示连接点", "menu/星星", "menu/体力", "menu/大礼盒",
                                       "menu/箱子", "menu/任务图标1", "menu/任务图标2", "menu/金币",
                                       "resources/DefaultBack/MainBg"};
    for (int i = 1; i <= 20; ++i) {
        wanted.push_back("gameback/背景" + std::to_string(i));
        wanted.push_back("menu/主题" + std::to_string(i));
    }
    // Icons the tables name: props and help pages.
    for (int p = 1; p <= 4; ++p) wanted.push_back("menu/prop" + std::to_string(p));
    for (int g = 1; g <= 7; ++g) wanted.push_back("menu/guide" + std::to_string(g));
    for (const auto& w : wanted) EXPECT_TRUE(made.count(w)) << w;
}

TEST(ArtgenTest, EveryPictureTheTablesNameIsMade)
{
    std::string dir = VOSSIK_TABLES_DIR;
    std::ifstream probe(dir + "/SkinInfo.json");
    if (!probe) GTEST_SKIP() << "no tables in this tree";
    std::set<std::string> made;
    for (const auto& e : ReadJson(VOSSIK_ART_MANIFEST)) made.insert(e.at("pack").get<std::string>() + "/" + e.at("name").get<std::string>());
    for (const char* table : {"PropInfo", "GuideInfo"}) {
        nlohmann::json records = ReadJson(dir + "/" + table + ".json");
        for (const auto& rec : records.at("data"))
            EXPECT_TRUE(made.count("menu/" + rec.at("icon").get<std::string>())) << table << " icon " << rec.at("icon");
    }
    // Every skin covers every picture value a level uses.
    size_t values = 0;
    nlohmann::json levels = ReadJson(dir + "/LevelInfo.json"), skins = ReadJson(dir + "/SkinInfo.json");
    for (const auto& level : levels.at("data"))
        values = std::max(values, level.value("typeNum", nlohmann::json::array()).size());
    for (const auto& skin : skins.at("data"))
        for (size_t v = 1; v <= values; ++v)
            EXPECT_TRUE(made.count("gamestage/" + skin.at("name").get<std::string>() + std::to_string(v)))
                << "skin " << skin.at("name") << " value " << v;
}

TEST(ArtgenTest, EverySkinHasAtLeastThirtyDistinctTiles)
{
    nlohmann::json skins = ReadJson(std::string(VOSSIK_ART_RECIPES) + "/skins.json");
    nlohmann::json manifest = ReadJson(VOSSIK_ART_MANIFEST);
    std::map<std::string, std::string> paths;
    for (const auto& e : manifest)
        if (e.at("pack") == "gamestage") paths[e.at("name")] = e.at("path");
    ASSERT_GE(skins.at("skins").size(), 5u);
    for (const auto& skin : skins.at("skins")) {
        std::string name = skin.at("name");
        std::set<std::vector<uint8_t>> distinct;
        int value = 1;
        for (; paths.count(name + std::to_string(value)); ++value) {
            Decoded d = Decode(paths[name + std::to_string(value)]);
            // A missing emoji would leave a bare tile face: the picture must differ from every other.
            EXPECT_TRUE(distinct.insert(d.rgba).second) << name << value << " repeats another tile";
        }
        EXPECT_GE(value - 1, 30) << "skin " << name;
    }
}

TEST(ArtgenTest, PaletteReductionKeepsSkyGradientsSmoothAndEdgesClear)
{
    // A tall sky ramp across all three channels (far more than 256 colours with the shapes), a
    // flat disc and a transparent margin: the kind of picture backgrounds are.
    artgen::Image img(120, 960);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 120; ++x) {
            float t = y / 959.0f, a = x < 6 ? 0.0f : 1.0f;
            img.At(x, y) = {(0.35f + 0.6f * t) * a, (0.8f - 0.5f * t) * a, (1.0f - 0.7f * t) * a, a};
        }
    artgen::Fill(img, artgen::Circle(60, 300, 40), artgen::Solid({1, 0.9f, 0.3f, 1}));
    std::vector<uint8_t> rgba = img.ToRgba8(), palette;
    std::vector<uint8_t> idx = artgen::Quantize(rgba, palette);
    ASSERT_LE(palette.size(), 256u * 4);
    int worst = 0;
    for (size_t i = 0; i < idx.size(); ++i) {
        const uint8_t* p = &palette[idx[i] * 4];
        if (rgba[i * 4 + 3] == 0) {
            EXPECT_EQ(p[3], 0) << "a clear pixel became visible";
            continue;
        }
        int x = static_cast<int>(i % 120), y = static_cast<int>(i / 120);
        bool nearDiscEdge = std::fabs(std::hypot(x + 0.5f - 60, y + 0.5f - 300) - 40) < 2;
        if (nearDiscEdge) continue;  // antialiased edge pixels may share entries
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(rgba[i * 4 + c])));
    }
    EXPECT_LE(worst, 3) << "steps this large show as bands across a sky";
}

TEST(ArtgenTest, EncodedPngRoundTripsExactlyThroughTheDecoder)
{
    // Translucent pixels in both modes; few enough colours that the palette is exact.
    artgen::Image img(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            float a = (x / 10) % 2 ? 1.0f : 0.5f, g = (y / 6) / 5.0f;
            img.At(x, y) = {0.9f * a, g * a, (x % 10) / 10.0f * a, a};
        }
    for (artgen::PngMode mode : {artgen::PngMode::Truecolor, artgen::PngMode::Indexed}) {
        std::string path = testing::TempDir() + "/roundtrip.png";
        artgen::WriteFile(path, artgen::EncodePng(img, mode));
        Decoded d = Decode(path);
        ASSERT_EQ(d.width, 40);
        ASSERT_EQ(d.height, 30);
        EXPECT_EQ(d.rgba, img.ToRgba8()) << "mode " << static_cast<int>(mode);
    }
}

}  // namespace

namespace {

// How unlike two tiles of one skin look at a glance, 0 (the same) to about 1: the mean
// difference of small grey thumbnails (shape and light) plus the difference of the colour
// histograms of the picture's own pixels (what differs from the bare tile face).
struct GlanceLook {
    std::vector<float> grey;     // 16 x 16 thumbnail, 0..1
    std::vector<float> colours;  // hue histogram of the picture's pixels (12 hues, dark, pale), sums to 1
};

constexpr int Thumb = 16;

std::vector<uint8_t> MedianFace(const std::vector<Decoded>& tiles)
{
    std::vector<uint8_t> face(tiles.front().rgba.size());
    std::vector<uint8_t> column(tiles.size());
    for (size_t i = 0; i < face.size(); ++i) {
        for (size_t t = 0; t < tiles.size(); ++t) column[t] = tiles[t].rgba[i];
        std::nth_element(column.begin(), column.begin() + column.size() / 2, column.end());
        face[i] = column[column.size() / 2];
    }
    return face;
}

GlanceLook LookOf(const Decoded& d, const std::vector<uint8_t>& face)
{
    GlanceLook g;
    g.grey.assign(Thumb * Thumb, 0);
    g.colours.assign(14, 0);
    std::vector<int> counts(Thumb * Thumb, 0);
    float picture = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * d.width + x) * 4;
            const uint8_t* p = &d.rgba[i];
            const float a = p[3] / 255.0f;
            const float r = p[0] * a / 255, gr = p[1] * a / 255, b = p[2] * a / 255;
            const int cell = (y * Thumb / d.height) * Thumb + x * Thumb / d.width;
            g.grey[cell] += 0.299f * r + 0.587f * gr + 0.114f * b;
            ++counts[cell];
            // The picture's colours by hue (12 steps) for its vivid pixels, plus dark and pale
            // ones: what the eye remembers of a small picture.
            const int off = std::abs(p[0] - face[i]) + std::abs(p[1] - face[i + 1]) + std::abs(p[2] - face[i + 2]);
            if (off > 30 && p[3] > 128) {
                const float mx = std::max({r, gr, b}), mn = std::min({r, gr, b});
                int bin;
                if (mx < 0.25f) {
                    bin = 12;
                } else if (mx - mn < 0.15f) {
                    bin = 13;
                } else {
                    float h = mx == r ? (gr - b) / (mx - mn) : mx == gr ? 2 + (b - r) / (mx - mn) : 4 + (r - gr) / (mx - mn);
                    h = h < 0 ? h + 6 : h;
                    bin = std::min(11, static_cast<int>(h * 2));
                }
                g.colours[bin] += 1;
                picture += 1;
            }
        }
    for (int c = 0; c < Thumb * Thumb; ++c) g.grey[c] /= std::max(1, counts[c]);
    for (float& c : g.colours) c /= std::max(1.0f, picture);
    return g;
}

float GlanceDistance(const GlanceLook& a, const GlanceLook& b)
{
    float grey = 0, colours = 0;
    for (size_t i = 0; i < a.grey.size(); ++i) grey += std::fabs(a.grey[i] - b.grey[i]);
    for (size_t i = 0; i < a.colours.size(); ++i) colours += std::fabs(a.colours[i] - b.colours[i]);
    // A mean grey step of 0.1 over the tile is a plain difference in shape; the histograms
    // differ by 2 when no colour is shared.
    return std::min(1.0f, grey / a.grey.size() / 0.1f) * 0.5f + colours / 2 * 0.5f;
}

}  // namespace

// Look-alike pictures make a pair hard to find: every pair of one skin must be told apart at
// a glance. The bound is set between today's worst pairs (the sea skin's whale and spouting
// whale 0.19, the two nests 0.18, the canoe and speedboat 0.16, the mouse and koala 0.21, the
// two clovers 0.23) and the closest pairs a player tells apart at once (from 0.234).
TEST(ArtgenTest, EveryTwoTilesOfASkinAreToldApartAtAGlance)
{
    constexpr float Bound = 0.23f;
    nlohmann::json skins = ReadJson(std::string(VOSSIK_ART_RECIPES) + "/skins.json");
    nlohmann::json manifest = ReadJson(VOSSIK_ART_MANIFEST);
    std::map<std::string, std::string> paths;
    for (const auto& e : manifest)
        if (e.at("pack") == "gamestage") paths[e.at("name")] = e.at("path");
    for (const auto& skin : skins.at("skins")) {
        const std::string name = skin.at("name");
        const auto emoji = skin.at("emoji");
        std::vector<Decoded> tiles;
        for (size_t v = 1; paths.count(name + std::to_string(v)); ++v) tiles.push_back(Decode(paths[name + std::to_string(v)]));
        ASSERT_GE(tiles.size(), 2u) << name;
        const std::vector<uint8_t> face = MedianFace(tiles);
        std::vector<GlanceLook> looks;
        for (const Decoded& d : tiles) looks.push_back(LookOf(d, face));
        for (size_t i = 0; i < looks.size(); ++i)
            for (size_t j = i + 1; j < looks.size(); ++j) {
                const float d = GlanceDistance(looks[i], looks[j]);
                const std::string pair = name + std::to_string(i + 1) + " " + emoji[i].get<std::string>() + " / " +
                                         name + std::to_string(j + 1) + " " + emoji[j].get<std::string>();
                EXPECT_GE(d, Bound) << pair << " look alike (distance " << d << ")";
            }
    }
}
