// The asset build's pictures: the catalogue the UI designers read is what the generator makes,
// every picture decodes at its stated size, tile skins are complete and distinct, and the
// palette reduction keeps smooth gradients smooth.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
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
    for (const char* table : {"PropInfo", "GuideInfo"})
        for (const auto& rec : ReadJson(dir + "/" + table + ".json").at("data"))
            EXPECT_TRUE(made.count("menu/" + rec.at("icon").get<std::string>())) << table << " icon " << rec.at("icon");
    // Every skin covers every picture value a level uses.
    size_t values = 0;
    for (const auto& level : ReadJson(dir + "/LevelInfo.json").at("data"))
        values = std::max(values, level.value("typeNum", nlohmann::json::array()).size());
    for (const auto& skin : ReadJson(dir + "/SkinInfo.json").at("data"))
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
