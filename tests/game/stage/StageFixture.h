// The game stage on a fresh headless world: the tables (with a prop table), the GameStage and
// Menu packages from the built packs, the stage view open and a level started. Taps go through
// the UI root onto the tile items, as a finger's would.
#pragma once

#include <fstream>

#include "../level/GameFixture.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/stage/GameStage_UIView.h"
#include "game/stage/GameViewManager.h"
#include "game/stage/LineDrawer.h"
#include "game/stage/StageBoardView.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "uikit/GRoot.h"

namespace stagetest {

using namespace GameStage;
using boardtest::json;

class StageTest : public boardtest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        previousBoard = BoardView::Install(&stage::StageBoardView());
        json levels = json::array({boardtest::LevelJson(5, 6, 6, {3, 3, 3, 3, 3, 3}),
                                   boardtest::LevelJson(6, 8, 6, {4, 4, 4, 4, 4, 4})});
        Load(levels, json::array({{{"id", 1}, {"name", "fruit"}}, {{"id", 2}, {"name", "animal"}}}));
        // Props 1-3 from level 1, the hint from level 99 (locked here).
        const auto dir = std::filesystem::temp_directory_path() / ("vossik-board-" + std::to_string(::getpid()));
        json props = json::array({{{"id", 1}, {"type", 3}, {"desc", ""}, {"icon", ""}, {"unLockLevel", 1}},
                                  {{"id", 2}, {"type", 1}, {"desc", ""}, {"icon", ""}, {"unLockLevel", 1}},
                                  {{"id", 3}, {"type", 0}, {"desc", ""}, {"icon", ""}, {"unLockLevel", 1}},
                                  {{"id", 4}, {"type", 2}, {"desc", ""}, {"icon", ""}, {"unLockLevel", 99}}});
        auto write = [&](const std::string& table, const json& data) {
            std::ofstream(dir / "Jsons" / XlsxJsonStructureLoader::FileName(table))
                << CoreUtils::Utils::AESEncrypt(json{{"data", data}}.dump()).value();
        };
        write("PropInfo", props);
        write("LanguageInfo", json::array({{{"Key", "关卡{0}"}, {"English", "Level {0}"}}}));
        ConfigManager::Instance().LoadAllConfig();
        UserInfo::CurLevel = 5;
        UIManager::Instance().LoadABPackage();
        view = UIManager::Instance().OpenUI<GameStage_UIView>();
        ASSERT_NE(view, nullptr);
        GameManager::Instance().StartGame(5);
        world.StepFrames(1);
    }

    GUI_TileItemCom& Item(int x, int y) { return *GameViewManager::Instance().TileCom(x, y); }
    void Tap(int x, int y) { GameViewManager::Instance().OnTileClick(x, y); }
    GUI_StageTopCom& Top() { return *GameViewManager::Instance().TopComponent(); }
    GUI_StageBottomCom& Bottom() { return *GameViewManager::Instance().BottomComponent(); }
    void Press(uikit::GObject& button)
    {
        uikit::GRoot::Instance().SimulateClick(button.LocalToRoot({button.width() / 2, button.height() / 2}));
    }
    // Replaces the board with a drawn one and rebuilds its view.
    void Board(const std::vector<std::string>& rows)
    {
        Place(rows);
        GameViewManager::Instance().BuildMap();
        world.StepSeconds(1.0);  // the display wave
    }
    // The centre of cell (x, y) in the board component's space.
    engine::Vec2 Centre(int x, int y)
    {
        return GameViewManager::Instance().CellCentreIn(x, y, *GameViewManager::Instance().TileComponent());
    }

    void TearDown() override
    {
        BoardView::Install(previousBoard);
        GameTest::TearDown();
    }

    GameStage_UIView* view = nullptr;
    BoardView* previousBoard = nullptr;
};

}  // namespace stagetest
