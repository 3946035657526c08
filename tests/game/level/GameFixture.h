// A fresh headless world with the nine tables written (enciphered, as shipped) into a
// temporary resource folder and loaded, the bus emptied and the log captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../RecordedViews.h"
#include "../board/BoardFixtures.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/config/ConfigManager.h"
#include "game/config/CoreUtils.h"
#include "game/config/XlsxJsonStructure.h"
#include "game/infra/Messenger.h"
#include "game/level/BoardView.h"
#include "game/level/ControlManager.h"
#include "game/level/GameManager.h"
#include "game/level/MapManager.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"

namespace boardtest {

using nlohmann::json;

inline json LevelJson(int id, int row, int column, std::vector<int> typeNum, std::vector<std::string> step = {},
                      int time = 60)
{
    int tiles = 0;
    for (int c : typeNum)
        tiles += c > 0 ? 2 * c : 0;
    std::vector<int> map;
    for (int i = 0; i < tiles; ++i)
        map.push_back(i);
    return json{{"id", id},       {"row", row},         {"column", column}, {"typeNum", typeNum},
                {"step", step},   {"time", time},       {"star", {10, 20, 30}},
                {"hammer", false}, {"boom", false},     {"boomTime", 0},    {"reviveTime", 20},
                {"map", map},     {"skin", 1},          {"theme", 0}};
}

inline json Level1Json()
{
    // The tutorial level: 5 x 5, nine pairs on the fixed layout's cells.
    json l = LevelJson(1, 5, 5, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    std::vector<int> map;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (boardrules::Level1Layout[y][x] > 0)
                map.push_back(y * 5 + x);
    l["map"] = map;
    return l;
}

inline void WriteTables(const json& levels, const json& skins)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vossik-board-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Jsons");
    ::setenv("VOSSIK_RESOURCES", dir.c_str(), 1);
    for (const char* name : {"LevelInfo", "SkinInfo", "TaskInfo", "BoxInfo", "ShopInfo", "PropInfo", "SoundInfo",
                             "GuideInfo", "LotteryInfo"}) {
        const std::string n = name;
        const json data = n == "LevelInfo" ? levels : n == "SkinInfo" ? skins : json::array();
        std::ofstream(dir / "Jsons" / XlsxJsonStructureLoader::FileName(n))
            << CoreUtils::Utils::AESEncrypt(json{{"data", data}}.dump()).value();
    }
}

// The board view that shows nothing, counting the hint lines it was asked to draw and
// noting the whole seconds the time display was asked to show.
struct RecordedBoard : BoardView {
    int hintLines = 0;
    std::vector<int> shownSeconds;
    void OnTimeInfo() override { shownSeconds.push_back(static_cast<int>(GameManager::Instance().GameTime)); }
    BoardView* previous = BoardView::Install(this);
    ~RecordedBoard() override { BoardView::Install(previous); }
    void DrawLine(engine::Vec2 a, engine::Vec2 b, LineLinkType type, engine::Vec2 z1, engine::Vec2 z2, bool tip) override
    {
        hintLines += tip ? 1 : 0;
        BoardView::DrawLine(a, b, type, z1, z2, tip);
    }
};

class GameTest : public ::testing::Test {
protected:
    explicit GameTest(uint64_t seed = 7) : world(engine::WorldOptions{true, 1.0 / 60.0, true, seed}) {}

    void SetUp() override
    {
        Messenger::Cleanup();
        // No props owned, so every check for an empty prop opens its offer.
        for (int32_t id = 1; id <= 4; ++id)
            PlayerDataManager::Instance().propInfo().OnPropNumChange(id, -1000);
        engine::Log::SetListener(
            [](engine::Severity, const std::string& line, void* user) {
                static_cast<std::vector<std::string>*>(user)->push_back(line);
            },
            &logLines);
    }
    void TearDown() override
    {
        engine::Log::SetListener(nullptr, nullptr);
        Messenger::Cleanup();
    }

    void Load(const json& levels, const json& skins = json::array({{{"id", 1}, {"name", "A"}}, {{"id", 2}, {"name", "B"}}}))
    {
        WriteTables(levels, skins);
        ConfigManager::Instance().LoadAllConfig();
    }

    // Replaces the generated board with a drawn one and runs the level-start check again.
    void Place(const std::vector<std::string>& rows)
    {
        MapManager::Instance().Board() = BoardFromRows(rows);
        ControlManager::Instance().CheckMap(-1, -1, -1, -1);
    }

    // The props whose offer screen was asked for, in order.
    std::vector<int32_t> PropOffers() const
    {
        std::vector<int32_t> ids;
        for (const auto& r : views.requests)
            if (r.view == "GetPropUI_UIView")
                ids.push_back(std::any_cast<int32_t>(r.data));
        return ids;
    }

    int LogCount(const std::string& text) const
    {
        int n = 0;
        for (const auto& l : logLines)
            n += l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0 ? 1 : 0;
        return n;
    }

    RecordedViews views;  // what the board and the level asked to open
    RecordedBoard board;  // the board shows nowhere
    engine::World world;
    std::vector<std::string> logLines;
};

}  // namespace boardtest
