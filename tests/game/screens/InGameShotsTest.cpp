// Screenshots of the end-of-level screens reached in the real game loop: a won level mid-way
// through its reward sequence, the revive offer, the time-out settlement and the pause screen,
// at 9:16, 9:21 and 3:4 and in the five languages, written to build/screenshots/ingame. They
// are for looking at; the test checks that every screen was reached and nothing of it leaves
// the screen.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "StageWorldFixture.h"
#include "game/level/GameManager.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/screens/ingame/PauseUI_UIView.h"
#include "game/screens/ingame/ReviveUI_UIView.h"
#include "game/screens/ingame/SettlementUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/stage/GameViewManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"

namespace {

using stageshots::Aspect;

// The main panels of the end-of-level screens showing now: none may reach out of the screen.
std::vector<uikit::GObject*> ShowingPanels()
{
    std::vector<uikit::GObject*> panels;
    const UIManager& ui = UIManager::Instance();
    for (BaseUIView* v : std::initializer_list<BaseUIView*>{
             ui.GetShowingUI<SettlementUI_UIView>(), ui.GetShowingUI<ReviveUI_UIView>(), ui.GetShowingUI<PauseUI_UIView>()})
        if (v)
            panels.push_back(v->MainCom()->GetChildAt(1));
    return panels;
}

void ShootAll(const Aspect& a, const std::string& lang)
{
    stageshots::StageShots s(a, lang, "ingame");
    if (!s.ready)
        return;
    UIManager& ui = UIManager::Instance();
    GameManager& game = GameManager::Instance();
    std::string error;
    // An account as the server leaves it after a login: some cash, energy being refilled, and
    // level 9 paying the next cash reward.
    UserInfo::Usd = 1234;
    UserInfo::Strength = 4;
    UserInfo::MaxStrength = 5;
    UserInfo::LeftRecoverStrengthMilliseconds = 163000;
    UserInfo::RecoverStrengthMilliseconds = 300000;
    UserInfo::passRewardInfo.This = 9;
    UserInfo::passRewardInfo.Next = 9;
    UserInfo::passRewardInfo.Type = 2;
    UserInfo::passRewardInfo.Amount = 25;
    UserInfo::passRewardInfo.Multiple = 2;
    PlayerDataManager::Instance().freaquencyInfo().SyncGetTime();

    // A win with three stars, shot while the stars fly into the box panel.
    ASSERT_TRUE(playlevel::StartLevel(9, true, error)) << error;
    ASSERT_TRUE(s.Until([&] { return ui.GetShowingUI<SettlementUI_UIView>() != nullptr; }, 200));
    // The built-in player's pace sets the stars (three on a quiet machine); a win has at least one.
    EXPECT_GE(ui.GetShowingUI<SettlementUI_UIView>()->StarCount(), 1);
    s.Seconds(1.45);
    s.Shot("win", ShowingPanels());
    ui.ClearAll();
    s.Seconds(0.2);

    // Time out: the revive offer, then the lost level's settlement.
    ASSERT_TRUE(playlevel::StartLevel(9, false, error)) << error;
    s.Seconds(1.5);
    game.PauseSwitch(false);
    game.GameTime = 0.2f;
    ASSERT_TRUE(s.Until([&] { return ui.GetShowingUI<ReviveUI_UIView>() != nullptr; }, 2));
    s.Seconds(1.2);
    s.Shot("revive", ShowingPanels());
    ASSERT_TRUE(s.Until([&] { return ui.GetShowingUI<SettlementUI_UIView>() != nullptr; }, 8));
    s.Seconds(0.6);
    s.Shot("lose", ShowingPanels());
    ui.ClearAll();
    s.Seconds(0.2);

    // The pause screen over a level in play.
    ASSERT_TRUE(playlevel::StartLevel(9, false, error)) << error;
    s.Seconds(1.5);
    GameStage::GUI_StageTopCom* top = GameViewManager::Instance().TopComponent();
    ASSERT_NE(top, nullptr);
    uikit::GRoot::Instance().SimulateClick(
        top->m_StopBtn->LocalToRoot({top->m_StopBtn->width() / 2, top->m_StopBtn->height() / 2}));
    ASSERT_TRUE(s.Until([&] { return ui.GetShowingUI<PauseUI_UIView>() != nullptr; }, 1));
    s.Seconds(0.6);
    s.Shot("pause", ShowingPanels());
}

TEST(InGameShots, EveryAspectInEnglish)
{
    for (const Aspect& a : stageshots::Aspects)
        ShootAll(a, "en_US");
}

TEST(InGameShots, TheOtherLanguagesAtNineBySixteen)
{
    for (const char* lang : stageshots::OtherLanguages)
        ShootAll(stageshots::Aspects[0], lang);
}

}  // namespace
