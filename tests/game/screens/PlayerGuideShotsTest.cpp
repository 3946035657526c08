// Screenshots of the tutorial's guides and the help screen reached in the real game loop: the
// hand on level 1, both error pictures, the bomb's and the hammer's explanations, a prop guide
// and two help pages, at 9:16, 9:21 and 3:4 in the five languages, written to
// build/screenshots/guide. They are for looking at; the test checks every guide was reached and
// its text stays on the screen.
#include <gtest/gtest.h>

#include <string>

#include "StageWorldFixture.h"
#include "game/level/MapManager.h"
#include "game/board/Tile.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/screens/ingame/PlayerGuideUI_UIView.h"
#include "game/screens/menu/GuideUI_UIView.h"
#include "game/stage/GameViewManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

namespace {

using Type = PlayerGuideUI_UIView::GuideType;
using stageshots::Aspect;

class GuideShots : public stageshots::StageShots {
public:
    GuideShots(const Aspect& a, const std::string& lang) : StageShots(a, lang, "guide") {}

    static int Shown()
    {
        auto* v = UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>();
        return v ? v->GuideTypeShown() : -1;
    }
    static void TapTile(int id)
    {
        const Tile* t = MapManager::Instance().GetTile(id);
        GameViewManager::Instance().OnTileClick(t->X, t->Y);
    }
    Menu::GUI_PlayerGuideUI& Com() { return *UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>()->GuideUI(); }
};

void ShootAll(const Aspect& a, const std::string& lang)
{
    GuideShots s(a, lang);
    if (!s.ready)
        return;
    std::string error;
    ASSERT_TRUE(playlevel::StartLevel(1, false, error)) << error;
    const int pairs[][2] = {{1, 2}, {3, 4}, {6, 5}, {8, 7}, {10, 9}};
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(s.Until([] { return GuideShots::Shown() == Type::Move; }, 3)) << step;
        if (step == 0) {
            s.world->StepSeconds(0.9);  // the hand on its way from tile 1 to tile 2
            s.Shot("move", {s.Com().m_GuideMoveDesc});
        }
        GuideShots::TapTile(pairs[step][0]);
        GuideShots::TapTile(pairs[step][1]);
        if (step >= 3) {
            s.world->StepSeconds(0.4);
            ASSERT_EQ(GuideShots::Shown(), Type::Error);
            s.Shot(step == 3 ? "errorA" : "errorB", {s.Com().m_GuideMoveDesc});
        }
    }
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PlyerGuideLevel, 3);
    ASSERT_TRUE(playlevel::StartLevel(4, false, error)) << error;
    ASSERT_TRUE(s.Until([] { return GuideShots::Shown() == Type::TileInfo; }, 1.2));
    s.world->StepSeconds(0.5);
    s.Shot("tile_bomb", {s.Com().m_GuideDescTop->visible() ? s.Com().m_GuideDescTop : s.Com().m_GuideDescBottom});
    UIManager::Instance().CloseUI<PlayerGuideUI_UIView>();
    ASSERT_TRUE(s.Until([] { return GuideShots::Shown() == Type::Prop; }, 0.5));
    s.world->StepSeconds(0.3);
    s.Shot("prop_bombclear", {UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>()->PropBar()->m_TipText});
    ASSERT_TRUE(playlevel::StartLevel(6, false, error)) << error;
    ASSERT_TRUE(s.Until([] { return GuideShots::Shown() == Type::TileInfo; }, 1.2));
    s.world->StepSeconds(0.3);
    s.Shot("tile_hammer", {s.Com().m_GuideDescTop->visible() ? s.Com().m_GuideDescTop : s.Com().m_GuideDescBottom});
    UIManager::Instance().CloseUI<PlayerGuideUI_UIView>();

    auto* help = UIManager::Instance().OpenUI<GuideUI_UIView>();
    ASSERT_NE(help, nullptr);
    s.world->StepSeconds(0.5);
    s.Shot("help_props", {help->GuideUI()->m_DescText});
    uikit::GRoot::Instance().SimulateClick(help->GuideUI()->m_PageRight->LocalToRoot({50, 50}));
    s.world->StepSeconds(0.2);
    s.Shot("help_rules", {help->GuideUI()->m_PageText});
}

TEST(PlayerGuideShots, EveryAspectInEnglish)
{
    for (const Aspect& a : stageshots::Aspects)
        ShootAll(a, "en_US");
}

TEST(PlayerGuideShots, TheOtherLanguagesAtNineBySixteen)
{
    for (const char* lang : stageshots::OtherLanguages)
        ShootAll(stageshots::Aspects[0], lang);
}

}  // namespace
