// The end-of-level screens on played levels: taps go through the UI root as a finger's would,
// the desktop host plays the adverts, and the box, piggy-bank, background and rating screens the
// settlement opens are the game's own (a view stands in for the energy screen still to come).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../level/GameFixture.h"
#include "engine/KeyValueStore.h"
#include "engine/Paths.h"
#include "engine/resources/ResourceStore.h"
#include "game/core/GameConfig.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/net/UserInfo.h"
#include "game/platform/AdController.h"
#include "game/platform/PlatformController.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/PigBankInfo.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/playerdata/StarBoxInfo.h"
#include "game/screens/ingame/EndOfLevelPlayer.h"
#include "game/screens/ModelViewsUI.h"
#include "game/screens/ingame/InGameScreens.h"
#include "game/screens/ingame/PauseUI_UIView.h"
#include "game/screens/ingame/ReviveUI_UIView.h"
#include "game/screens/ingame/SettlementUI_UIView.h"
#include "game/screens/menu/GetFrequencyUI_UIView.h"
#include "game/screens/menu/GetThemeUI_UIView.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/screens/menu/OpenBoxUI_UIView.h"
#include "game/screens/menu/PiggyBankUI_UIView.h"
#include "game/screens/menu/StarUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/stage/GameViewManager.h"
#include "game/entry/PlayLevel.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "host/DesktopHost.h"
#include "uikit/GRoot.h"
#include "uikit/Transition.h"

namespace {

using boardtest::json;
using namespace Menu;


// Plays two-by-two levels to a win or a loss and checks the screens that follow. SetUp makes a
// fresh store, writes small tables beside the built UI packages, loads them, installs the host and
// opens the stage, in that order. WinLevel and TimeOut bring a level to its end; StepUntil, Settle
// and WatchAdvert move time, and Press clicks through the UI root. Tests then read the views, the
// player data, the log and the count of openings per view. Main needs a settlement on screen, so
// it comes after WinLevel or a wait for Settlement.
class InGame : public boardtest::GameTest {
protected:
    void SetUp() override
    {
        // A store of its own per test, so the progress starts fresh (before anything reads it).
        storeFile = std::filesystem::temp_directory_path() /
                    ("vossik-ingame-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite");
        // Process ids come round again, and a file left under the same name would bring its old
        // progress along.
        std::filesystem::remove(storeFile);
        store = std::make_unique<engine::KeyValueStore>(storeFile.string());
        world.SetStore(store.get());
        if (PlayerSettingComponent::SettingDic().empty())
            PlayerSettingComponent::InitData();
        UserInfo::Reset();
        // Enough energy that the next-level and restart buttons are not diverted to the energy
        // screen; the test for that case sets it to 0.
        UserInfo::Strength = 5;
        GameTest::SetUp();
        json levels = json::array();
        // Level 22 is the last in the table, and the test of the last level relies on that bound.
        for (int id = 1; id <= 22; ++id) {
            json l = boardtest::LevelJson(id, 2, 2, {2});
            if (id == 7)
                l["star"] = {5000, 6000, 7000};  // no star for any score
            if (id == 9)
                l["theme"] = 3;
            levels.push_back(l);
        }
        Load(levels);
        // Nothing here creates this directory or its Jsons folder, and an ofstream does not
        // either, so both must exist by now.
        const auto dir = std::filesystem::temp_directory_path() / ("vossik-board-" + std::to_string(::getpid()));
        // Wraps the rows in a "data" object, encrypts the text and stores it under the name the
        // loader derives from the table, so that the game reads these tables by its ordinary path.
        auto write = [&](const std::string& table, const json& data) {
            std::ofstream(dir / "Jsons" / XlsxJsonStructureLoader::FileName(table))
                << CoreUtils::Utils::AESEncrypt(json{{"data", data}}.dump()).value();
        };
        // After one win the second task stands at 1 of 5, a fifth of the way. The first needs 100
        // blocks and a board has four tiles, so the second is the one the settlement shows.
        write("TaskInfo", json::array({{{"id", 1}, {"type", 1}, {"target", 100}, {"desc", "消除{0}个方块"},
                                        {"award", {0, 0, 0, 0}}, {"coin", 50}},
                                       {{"id", 2}, {"type", 2}, {"target", 5}, {"desc", "通关{0}次"},
                                        {"award", {0, 2, 0, 0}}, {"coin", 0}}}));
        // The start-up package (LaunchPack), which some Menu components use, from the built resources.
        const auto built = std::filesystem::path(engine::ExecutableDir()) / "resources" / "UIPackage";
        // A link left by an earlier run with the same process id may point at another build.
        std::error_code gone;
        // Creating the link fails if the name is taken, so the old one goes first. This removes
        // the link itself, not the folder behind it, and with an error code it does not throw.
        std::filesystem::remove(dir / "UIPackage", gone);
        std::filesystem::create_directory_symlink(built, dir / "UIPackage");
        engine::ResourceStore::SetRoot({});
        write("PropInfo", json::array({{{"id", 2}, {"type", 1}, {"desc", ""}, {"icon", "prop2"}, {"unLockLevel", 1}}}));
        // Holds the texts the tests compare. The key is the source text, and {0} is where a number
        // is filled in: level 3 gives "Level 3".
        write("LanguageInfo",
              json::array({{{"Key", "关卡{0}"}, {"English", "Level {0}"}},
                           {{"Key", "时间到了（结算失败描述）"}, {"English", "Time's up!"}},
                           {{"Key", "炸弹爆炸（结算失败描述）"}, {"English", "The bomb exploded!"}},
                           {{"Key", "还有{0}关获得返现奖励"}, {"English", "Clear {0} more levels to get a cash reward"}},
                           {{"Key", "敬请期待。。。"}, {"English", "More levels coming soon..."}}}));
        // Comes after the last table is written, since rows added later would not be part of this
        // load.
        ConfigManager::Instance().LoadAllConfig();

        host::DesktopHostOptions o;
        o.dataDir = (dir / "host").string();
        std::filesystem::create_directories(o.dataDir);
        o.adsReadyAtOnce = true;
        AdController::ResetForNewRun();
        PlatformController::ResetForNewRun();
        desktop = &host::DesktopHost::Install(world, o);
        PlatformController::Init();

        screens::InstallModelViews();
        UIManager::Instance().LoadABPackage();
        // Levels are played on this view. A fatal failure in SetUp makes the test framework skip
        // the test body.
        ASSERT_NE(UIManager::Instance().OpenUI<GameStage_UIView>(), nullptr);
        // No server in these tests: the pass raises the level as the server's answer would.
        GameManager::Instance().OfflinePass = [](int32_t, std::function<void()> done) {
            // The level is raised before done() runs, so whatever follows the pass already sees
            // the new one: winning 22 leaves the player on 23.
            UserInfo::CurLevel += 1;
            done();
        };
        world.StepFrames(2);
    }
    void TearDown() override
    {
        GameManager::Instance().OfflinePass = nullptr;
        GameTest::TearDown();
        AdController::ResetForNewRun();
    }
    // Runs after TearDown, which therefore still finds the store. The store is closed before its
    // file is deleted.
    ~InGame() override
    {
        store.reset();
        std::filesystem::remove(storeFile);
    }

    UIManager& UI() { return UIManager::Instance(); }
    // Starts level id for a player who has seen the first-time guides of levels 2 to 6 (the
    // guide tests show them; here they would cover the board).
    static void StartGame(int32_t id)
    {
        PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PlyerGuideLevel, 6);
        GameManager::Instance().StartGame(id);
    }
    SettlementUI_UIView* Settlement() { return UI().GetShowingUI<SettlementUI_UIView>(); }
    GUI_SettlementUIMain& Main() { return *Settlement()->MainPanel(); }

    // Starts level id as the player's level and clears its two pairs by taps on the board.
    void WinLevel(int id)
    {
        UserInfo::CurLevel = id;
        StartGame(id);
        // StartGame has set up a board already. Place puts the known one in its stead, and
        // BuildMap then makes the tiles on screen match it.
        Place({"11", "22"});
        GameViewManager::Instance().BuildMap();
        world.StepSeconds(1.0);
        // Coordinates start at 1, with x along the row. The first group taps the two 1s in row 1,
        // the second the two 2s in row 2, and the pause after each pair lets it clear before the
        // next tap.
        for (auto [x1, y1, x2, y2] : {std::array{1, 1, 2, 1}, std::array{1, 2, 2, 2}}) {
            GameViewManager::Instance().OnTileClick(x1, y1);
            GameViewManager::Instance().OnTileClick(x2, y2);
            world.StepSeconds(1.0);
        }
        // A failure prints the level's state, the object lying over the first tile and the
        // remaining board, which tells a covered tile from a pair that did not match.
        ASSERT_TRUE(StepUntil([&] { return Settlement() != nullptr; }, 10))
            << "no settlement after the win of " << id << ": level " << GameManager::Instance().LevelId << " over "
            << GameManager::Instance().IsOver << " hit "
            << [] {
                   auto* item = GameViewManager::Instance().TileCom(1, 1);
                   auto* hit = uikit::GRoot::Instance().HitTestAt(item->LocalToRoot(item->m_Pos->xy()));
                   std::string path;
                   // Climbs from the object that was hit to the root and puts each name in front,
                   // so the path reads from the root down. It is empty if nothing was hit.
                   for (uikit::GObject* o = hit; o; o = o->parent())
                       path = o->name + "/" + path;
                   return path;
               }()
            << " board " << ::testing::PrintToString(boardtest::RowsOf(MapManager::Instance().Board()));
    }
    // Runs the level clock out: the revive offer opens.
    void TimeOut(int id)
    {
        UserInfo::CurLevel = id;
        StartGame(id);
        // The clock does not run while the level is paused, so the pause is lifted first.
        GameManager::Instance().PauseSwitch(false);
        // 0.05 s is three frames of 1/60 s; the fourth frame below leaves room for the offer to
        // open.
        GameManager::Instance().GameTime = 0.05f;
        world.StepFrames(4);
        ASSERT_NE(UI().GetShowingUI<ReviveUI_UIView>(), nullptr);
    }
    // The condition is tested before each frame, so one that already holds costs no time, and once
    // more at the end, so a change on the last frame still counts.
    bool StepUntil(const std::function<bool()>& done, double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            if (done())
                return true;
            world.StepFrames(1);
        }
        return done();
    }
    // Runs the reward sequence to its end.
    bool Settle(double seconds = 10) { return StepUntil([&] { return !Settlement()->OnSettlementAni(); }, seconds); }
    // Does not ask whether the button is visible or touchable, because a test presses a locked one
    // on purpose.
    void Press(uikit::GObject& o)
    {
        uikit::GRoot::Instance().SimulateClick(o.LocalToRoot({o.width() / 2, o.height() / 2}));
    }
    // Counts openings and not what is showing, so the number stays after a view closes and grows
    // over repeated runs in one test.
    int Requests(const std::string& view) const { return UIManager::Instance().OpenCount(view); }
    bool Logged(const std::string& part) const
    {
        return std::any_of(logLines.begin(), logLines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }
    // A sound without a table entry leaves this line in the log, so counting the lines for an id
    // counts how often the game asked for that sound.
    int Sounds(int id) const { return LogCount("soundInfoDic doesn't contains : " + std::to_string(id)); }
    // Watches the advert the host is showing to its end and closes it.
    void WatchAdvert()
    {
        // Waits a little past the end of the advert, as closing it sooner would count as not
        // watched.
        world.StepSeconds(desktop->Options().rewardedSeconds + 0.2);
        ASSERT_TRUE(desktop->PressClose());
        world.StepFrames(3);
    }

    host::DesktopHost* desktop = nullptr;
    std::filesystem::path storeFile;
    std::unique_ptr<engine::KeyValueStore> store;
};

TEST_F(InGame, AWinWithThreeStarsPopsThemWithTheirSoundsFliesThemIntoTheBoxAndUnlocksTheButtonsAtTheEnd)
{
    WinLevel(3);
    SettlementUI_UIView& s = *Settlement();
    EXPECT_EQ(s.SettlementType(), GameSettlementEnum::Win);
    EXPECT_EQ(s.StarCount(), 3);
    // Page 0 of this controller is the win, page 1 the loss.
    EXPECT_EQ(Main().m_win->selectedIndex(), 0);
    EXPECT_TRUE(s.OnSettlementAni());
    EXPECT_FALSE(Main().m_Star1->visible());
    // The buttons are locked while the sequence runs: a tap on home does nothing.
    Press(*Main().m_MainMenu);
    world.StepFrames(2);
    EXPECT_EQ(Requests("MainMenu_UIView"), 0);
    EXPECT_EQ(Sounds(8), 1);

    // The sequence starts with 0.8 s, then the stars pop 0.167 s apart, and 0.05 s is margin:
    // 1.351 s in all. At that moment the third star is out and the flying ones have not landed
    // yet.
    world.StepSeconds(0.8 + 3 * 0.167 + 0.05);
    EXPECT_TRUE(Main().m_Star1->visible() && Main().m_Star2->visible() && Main().m_Star3->visible());
    EXPECT_EQ(Sounds(6), 3);  // at "First", "Second" and "Third"
    GUI_ProgressCom& box = *Main().m_BoxProgress;
    EXPECT_TRUE(box.m_StarEffect1->visible() && box.m_StarEffect3->visible());  // on their way
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(box.m_StarEffect1->visible() || box.m_StarEffect2->visible() || box.m_StarEffect3->visible());
    EXPECT_EQ(box.m_InfoText->text(), "3/20");
    // Three stars of 20 are 15 percent.
    EXPECT_NEAR(box.m_Progress->value(), 15, 0.01);
    EXPECT_EQ(Main().m_PigBankProgress->m_InfoText->text(), "100/1500");
    EXPECT_EQ(Main().m_TaskCom->m_TaskProgress->text(), "1/5");  // the line nearer its target: one win of five
    EXPECT_EQ(Main().m_LevelText->text(), "Level 3");
    // The lock that swallowed the tap above is lifted once the sequence has ended.
    EXPECT_TRUE(Main().m_MainMenu->touchable() && Main().m_NextLevel->touchable());
    Press(*Main().m_MainMenu);
    world.StepFrames(2);
    EXPECT_EQ(Requests("MainMenu_UIView"), 1);
    EXPECT_EQ(Settlement(), nullptr);  // home closes everything
}

TEST_F(InGame, AWinBelowTheFirstThresholdShowsNoStarAndGoesStraightToThePanels)
{
    WinLevel(7);
    EXPECT_EQ(Settlement()->StarCount(), 0);
    ASSERT_TRUE(Settle(2.0));  // 0.8 s, the panels, 0.2 s
    EXPECT_FALSE(Main().m_Star1->visible() || Main().m_Star2->visible() || Main().m_Star3->visible());
    EXPECT_FALSE(Main().m_BoxProgress->m_StarEffect1->visible());
    EXPECT_EQ(Sounds(6), 0);
    EXPECT_EQ(Main().m_BoxProgress->m_InfoText->text(), "0/20");
    // The 100 coins for the win go into the piggy bank even without a star.
    EXPECT_EQ(Main().m_PigBankProgress->m_InfoText->text(), "100/1500");
}

TEST_F(InGame, TheCashBackStateFollowsTheAccountsNextRewardLevel)
{
    struct Case {
        int32_t n1, next;
        int winType;
        const char* tip;
        bool rain;
    };
    // Level 4 is won each time. A reward level of 4 gives page 1 with the rain of money, and 7
    // gives page 0 with 7 - 4 = 3 levels to go. A reward level of 0 gives page 2, and so does the
    // last row, which differs from the first in n1 alone.
    for (const Case& c : {Case{0, 4, 1, "", true}, Case{0, 7, 0, "Clear 3 more levels to get a cash reward", false},
                          Case{0, 0, 2, "", false}, Case{1, 4, 2, "", false}}) {
        UserInfo::N1 = c.n1;  // 0: the cash presentation
        UserInfo::passRewardInfo.Next = c.next;
        UserInfo::passRewardInfo.Amount = 25;
        UserInfo::passRewardInfo.Multiple = 2;
        WinLevel(4);
        EXPECT_EQ(Main().m_winType->selectedIndex(), c.winType) << c.next;
        if (c.winType == 0) {
            EXPECT_EQ(Main().m_TipText->text(), c.tip);
        }
        if (c.winType == 1) {
            // Checks that the amount is shown as a gain, without fixing the figure or its
            // currency.
            EXPECT_EQ(Main().m_CashText->text().substr(0, 1), "+");
        }
        EXPECT_EQ(Main().m_EffectCom->visible(), c.rain) << c.next;
        UI().CloseUI<SettlementUI_UIView>();
    }
}

TEST_F(InGame, AdvertsAndEventsFollowTheLevelNumber)
{
    struct Case {
        int level;
        bool interstitial, event;
    };
    // The pairs sit on the two limits: interstitials begin with level 5, and the level events stop
    // after level 20.
    for (const Case& c : {Case{4, false, true}, Case{5, true, true}, Case{20, true, true}, Case{21, true, false}}) {
        // Lines from the level before would otherwise satisfy the search for the advert.
        logLines.clear();
        WinLevel(c.level);
        EXPECT_EQ(Logged("ShowInterstitialAd:_LevelUp"), c.interstitial) << c.level;
        // Its payload is empty: nothing after "jsonStr is: ".
        const std::string event = "eventName is: Level_" + std::to_string(c.level) + ",jsonStr is: ";
        EXPECT_EQ(std::any_of(logLines.begin(), logLines.end(),
                              [&](const std::string& l) { return l.ends_with(event); }),
                  c.event)
            << c.level;
        // An advert that did start is played out and closed before the sequence is expected to
        // end.
        if (AdController::IsInterstitialAdPlaying()) {
            world.StepSeconds(desktop->Options().interstitialSeconds + 0.1);
            ASSERT_TRUE(desktop->PressClose());
        }
        ASSERT_TRUE(Settle());
        UI().CloseUI<SettlementUI_UIView>();
        UI().CloseUI<StarUI_UIView>();  // the rating prompt after level 6
    }
}

TEST_F(InGame, TheMainMenuHidesTheBannerTheStageShowed)
{
    // Waits until the banner is up, so that finding it hidden later is the menu's doing and not a
    // banner that had yet to load.
    ASSERT_TRUE(StepUntil([&] { return desktop->BannerVisible(); }, 3));
    UI().OpenUI<MainMenu_UIView>();
    world.StepFrames(2);
    EXPECT_FALSE(desktop->BannerVisible());
}

TEST_F(InGame, ThePiggyBankScreenOpensFromAThousandCoinsAndTheSequenceWaitsForIt)
{
    // 899 + 100 = 999 stays below the thousand, 900 + 100 = 1000 reaches it exactly.
    for (int before : {899, 900}) {  // the win adds 100
        PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PigBankCoinNum, before);
        // Taken before the win, because the count covers the whole test and not one round.
        const int opened = Requests("PiggyBankUI_UIView");
        WinLevel(3);
        if (before == 899) {
            ASSERT_TRUE(Settle());
            EXPECT_EQ(Requests("PiggyBankUI_UIView"), opened);
        } else {
            ASSERT_TRUE(StepUntil([&] { return UI().GetShowingUI<PiggyBankUI_UIView>() != nullptr; }, 3));
            // Far longer than the sequence needs for its remaining steps, so still running after
            // it means it is waiting for the screen to close.
            world.StepSeconds(3);
            EXPECT_TRUE(Settlement()->OnSettlementAni());  // still waiting
            UI().CloseUI<PiggyBankUI_UIView>();
            ASSERT_TRUE(Settle(1.0));
        }
        UI().CloseUI<SettlementUI_UIView>();
    }
}

TEST_F(InGame, ADueStarBoxOpensTheBoxScreenWithTheLevelEndAndTheRestWaitsUntilItCloses)
{
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::Stars, 18);  // three more make a box
    WinLevel(3);
    // 18 + 3 = 21 stars pass the 20 that fill a box, so its screen opens without a tap.
    EXPECT_TRUE(StepUntil([&] { return UI().GetShowingUI<OpenBoxUI_UIView>() != nullptr; }, 4));
    EXPECT_TRUE(Settlement()->BoxToOpen());
    world.StepSeconds(2);
    EXPECT_TRUE(Settlement()->OnSettlementAni());
    UI().CloseUI<OpenBoxUI_UIView>();
    // Closing the box screen is what lets the sequence go on, and little of it is left.
    ASSERT_TRUE(Settle(1.0));
}

TEST_F(InGame, ALevelThemeUnlocksItsBackgroundThemeZeroNothingAndTheRatingComesAfterLevelSix)
{
    // Level 6 sits on the edge of the rating rule: the prompt comes after levels beyond it, so
    // this win must not bring one up.
    WinLevel(6);  // theme 0, level 6
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Requests("GetThemeUI_UIView"), 0);
    EXPECT_EQ(Requests("StarUI_UIView"), 0);
    UI().CloseUI<SettlementUI_UIView>();

    WinLevel(9);  // theme 3, level 9
    ASSERT_TRUE(StepUntil([&] { return UI().GetShowingUI<GetThemeUI_UIView>() != nullptr; }, 4));
    EXPECT_TRUE(PlayerDataManager::Instance().backGroundInfo().IsUnlocked(3));
    world.StepSeconds(2);
    EXPECT_TRUE(Settlement()->OnSettlementAni());
    UI().CloseUI<GetThemeUI_UIView>();
    ASSERT_TRUE(Settle(1.0));
    // Looked up after the background screen was closed and the sequence ended, since the prompt
    // comes at the end of it.
    EXPECT_EQ(Requests("StarUI_UIView"), 1);
}

TEST_F(InGame, ALossShowsWhyWithUsableButtonsAndRunsNoRewardSequence)
{
    TimeOut(4);
    // The revive offer has to run out first: 5.5 s of countdown and 0.1 s until the loss settles,
    // well within the 7 s.
    ASSERT_TRUE(StepUntil([&] { return Settlement() != nullptr; }, 7));
    EXPECT_EQ(Settlement()->SettlementType(), GameSettlementEnum::Lose_TimeDown);
    EXPECT_FALSE(Settlement()->OnSettlementAni());
    EXPECT_EQ(Main().m_win->selectedIndex(), 1);
    EXPECT_EQ(Main().m_loseType->selectedIndex(), 0);
    EXPECT_EQ(Main().m_TipTextLose->text(), "Time's up!");
    EXPECT_TRUE(Main().m_ReplayBtn->touchable() && Main().m_ReviveBtn->touchable() && Main().m_MainMenu->touchable());
    EXPECT_EQ(Sounds(4), 1);
    // Gives a reward sequence time to show itself, so the zeros below mean that none ran.
    world.StepSeconds(3);
    EXPECT_EQ(PlayerDataManager::Instance().pigBankData().GetContainsCoinsNum(), 0);
    EXPECT_EQ(PlayerDataManager::Instance().starBoxInfo().StarNum(), 0);

    // The settlement's revive: an advert, then the level goes on with its revive time.
    Press(*Main().m_ReviveBtn);
    EXPECT_TRUE(AdController::IsRewardedAdPlaying());
    WatchAdvert();
    world.StepSeconds(0.5);  // it closes with its transition
    EXPECT_EQ(Settlement(), nullptr);
    EXPECT_FALSE(GameManager::Instance().IsOver);
    EXPECT_NEAR(GameManager::Instance().GameTime, 21, 0.05f);  // the revive time, less one frame's tick
}

TEST_F(InGame, TheReviveCountdownShowsWholeSecondsInGameTimeAndSettlesAsLostAfterFiveAndAHalf)
{
    TimeOut(4);
    ReviveUI_UIView& r = *UI().GetShowingUI<ReviveUI_UIView>();
    GUI_ReviveCom& p = *r.Panel();
    EXPECT_TRUE(GameManager::Instance().IsPause);
    // The countdown starts at 5.5 s and the display drops the fraction: 5.5 reads as 5, and after
    // 0.6 s the remaining 4.9 reads as 4.
    EXPECT_EQ(p.m_Time->text(), "5");
    EXPECT_EQ(p.m_TipText->text(), "Time's up!");
    world.StepSeconds(0.6);
    EXPECT_EQ(p.m_Time->text(), "4");
    EXPECT_NEAR(p.m_Progress->fillAmount(), 4.9f / 5.5f, 0.02f);
    // Half speed game time: the countdown follows it.
    world.clock().SetTimeScale(0.5);
    // Two seconds at half speed are one second of game time: 4.9 - 1.0 = 3.9.
    world.StepSeconds(2.0);
    EXPECT_NEAR(r.CountDown(), 3.9f, 0.05f);
    world.clock().SetTimeScale(1.0);
    // Leaves 3.9 - 3.8 = 0.1 s on the countdown, so no settlement may have opened yet.
    world.StepSeconds(3.8);
    EXPECT_EQ(Requests("SettlementUI_UIView"), 0);
    world.StepSeconds(0.2);  // 5.5 s of game time
    // 0.1 - 0.2 would fall below zero; the countdown has to stop at exactly 0.
    EXPECT_EQ(r.CountDown(), 0);
    ASSERT_TRUE(StepUntil([&] { return Settlement() != nullptr; }, 0.5));  // the loss settles 0.1 s later
    EXPECT_EQ(Settlement()->SettlementType(), GameSettlementEnum::Lose_TimeDown);
    world.StepSeconds(0.3);
    EXPECT_EQ(UI().GetShowingUI<ReviveUI_UIView>(), nullptr);  // closed with its transition
}

TEST_F(InGame, AWatchedAdvertRevivesBothLossesWithOnePlacementAndStopsTheCountdown)
{
    struct Case {
        GameSettlementEnum kind;
        const char* tip;
        float timeAfter;
    };
    // The clock stands at 33 s in both rounds. Reviving from a time-out sets it to the revive time
    // of 21 s, while reviving from the bomb leaves the 33 s as they are.
    for (const Case& c : {Case{GameSettlementEnum::Lose_TimeDown, "Time's up!", 21},
                          Case{GameSettlementEnum::Lose_Boom, "The bomb exploded!", 33}}) {
        logLines.clear();
        UserInfo::CurLevel = 4;
        StartGame(4);
        GameManager::Instance().GameTime = 33;
        // Opened directly with the kind of loss, so the bomb case needs no bomb on the board.
        UI().OpenUI<ReviveUI_UIView>(c.kind);
        ReviveUI_UIView& r = *UI().GetShowingUI<ReviveUI_UIView>();
        EXPECT_EQ(r.Panel()->m_TipText->text(), c.tip);
        world.StepSeconds(1.0);
        Press(*r.Panel()->m_ContinueBtn);
        world.StepFrames(2);
        EXPECT_TRUE(Logged("ShowRewardedAd:_ReviveBoom"));
        const float held = r.CountDown();
        // Longer than the whole 5.5 s countdown, which would have run out by now if the advert did
        // not hold it.
        world.StepSeconds(8);  // the advert is on screen: the countdown holds
        EXPECT_NEAR(r.CountDown(), held, 0.001f);
        WatchAdvert();
        EXPECT_TRUE(r.Revived());
        EXPECT_GT(r.CountDown(), 0);
        world.StepSeconds(0.5);  // the dialog closes with its transition
        EXPECT_EQ(UI().GetShowingUI<ReviveUI_UIView>(), nullptr);
        EXPECT_EQ(Requests("SettlementUI_UIView"), 0);
        EXPECT_NEAR(GameManager::Instance().GameTime, c.timeAfter, 0.05f);
        world.StepSeconds(1.0);  // the advert layer loads the next one
    }
}

TEST_F(InGame, AnAdvertClosedEarlyDoesNotReviveAndTheCountdownRunsOn)
{
    TimeOut(4);
    ReviveUI_UIView& r = *UI().GetShowingUI<ReviveUI_UIView>();
    Press(*r.Panel()->m_ContinueBtn);
    // Late enough for the host to accept the close, but before the advert's end, so it earns no
    // reward.
    world.StepSeconds(desktop->Options().rewardedCloseAfter + 0.1);
    ASSERT_TRUE(desktop->PressClose());
    world.StepFrames(2);
    EXPECT_FALSE(r.Revived());
    // The countdown takes up where it was held and ends in the loss; 6 s cover even a full 5.5 s.
    ASSERT_TRUE(StepUntil([&] { return Settlement() != nullptr; }, 6));
}

TEST_F(InGame, ContinueFromPauseLeavesTheLevelPausedUntilTheNextTap)
{
    UserInfo::CurLevel = 4;
    StartGame(4);
    world.StepSeconds(0.5);
    // The level begins paused. It has to be running first, or the check that the stop button
    // pauses it would prove nothing.
    GameManager::Instance().PauseSwitch(false);
    GameStage::GUI_StageTopCom& top = *GameViewManager::Instance().TopComponent();
    Press(*top.m_StopBtn);
    world.StepFrames(2);
    PauseUI_UIView* pause = UI().GetShowingUI<PauseUI_UIView>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(GameManager::Instance().IsPause);
    // Read while paused. The comparison further down is exact, so a single frame's tick would fail
    // it.
    const float left = GameManager::Instance().GameTime;
    Press(*pause->Panel()->m_ContinueBtn);
    world.StepSeconds(1.0);
    EXPECT_EQ(UI().GetShowingUI<PauseUI_UIView>(), nullptr);
    EXPECT_TRUE(Logged("ShowInterstitialAd:_ClosePauseUI"));
    if (AdController::IsInterstitialAdPlaying()) {
        world.StepSeconds(desktop->Options().interstitialSeconds + 0.1);
        ASSERT_TRUE(desktop->PressClose());
    }
    EXPECT_TRUE(GameManager::Instance().IsPause);
    EXPECT_EQ(GameManager::Instance().GameTime, left);
    // The tap on a tile is what ends the pause, and the clock then falls below the value kept.
    GameViewManager::Instance().OnTileClick(1, 1);
    world.StepSeconds(1.0);
    EXPECT_LT(GameManager::Instance().GameTime, left);
}

TEST_F(InGame, TheStageShowsTheBannerOnceOneIsReady)
{
    StartGame(4);
    // No banner at once even though the host has its adverts ready from the start; it has to
    // follow within 3 s.
    EXPECT_FALSE(desktop->BannerVisible());
    EXPECT_TRUE(StepUntil([&] { return desktop->BannerVisible(); }, 3));
}

TEST_F(InGame, TheStageAndPauseButtonsTraceTheirEventsWithAnEmptyPayload)
{
    UserInfo::CurLevel = 4;
    StartGame(4);
    world.StepSeconds(0.5);
    GameStage::GUI_StageTopCom& top = *GameViewManager::Instance().TopComponent();
    GameStage::GUI_StageBottomCom& bottom = *GameViewManager::Instance().BottomComponent();
    // The stop button comes last, because the pause screen it opens holds the home button pressed
    // next.
    for (uikit::GObject* b : std::initializer_list<uikit::GObject*>{bottom.m_WashBtn, bottom.m_ThemeBtn, top.m_StopBtn}) {
        Press(*b);
        world.StepFrames(2);
    }
    PauseUI_UIView* pause = UI().GetShowingUI<PauseUI_UIView>();
    ASSERT_NE(pause, nullptr);
    Press(*pause->Panel()->m_HomeBtn);
    world.StepFrames(2);
    for (const char* event : {"click_sort", "click_photo", "click_pause", "click_home"}) {
        // The line must end right after the prefix, so a payload of any kind fails the match.
        const std::string line = std::string("eventName is: ") + event + ",jsonStr is: ";
        EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [&](const std::string& l) { return l.ends_with(line); }))
            << event;
    }
}

TEST_F(InGame, WithoutEnergyRestartAndNextOpenTheEnergyScreenAndTheirScreensStay)
{
    UserInfo::Strength = 0;
    UserInfo::CurLevel = 4;
    StartGame(4);
    UI().OpenUI<PauseUI_UIView>();
    Press(*UI().GetShowingUI<PauseUI_UIView>()->Panel()->m_RestartBtn);
    world.StepFrames(2);
    EXPECT_EQ(Requests("GetFrequencyUI_UIView"), 1);
    EXPECT_NE(UI().GetShowingUI<PauseUI_UIView>(), nullptr);
    // Both screens go before the next level is played, so the settlement's own button is what
    // opens the energy screen the second time.
    UI().CloseUI<GetFrequencyUI_UIView>();
    UI().CloseUI<PauseUI_UIView>();

    // Works without energy because WinLevel starts the level through the game manager and not
    // through a button that asks for it.
    WinLevel(3);
    ASSERT_TRUE(Settle());
    Press(*Main().m_NextLevel);
    world.StepFrames(2);
    // The count goes on from the first part, so 2 means one more opening.
    EXPECT_EQ(Requests("GetFrequencyUI_UIView"), 2);
    EXPECT_NE(Settlement(), nullptr);
}

TEST_F(InGame, TheLastLevelsNextShowsStayTunedInsteadOfALevel)
{
    WinLevel(22);  // the player's level is now 23, past the table
    ASSERT_TRUE(Settle());
    UI().CloseUI<StarUI_UIView>();  // the rating prompt after level 6 is answered first
    Press(*Main().m_NextLevel);
    world.StepFrames(2);
    EXPECT_TRUE(Logged("eventName is: click_next"));
    // The tap is traced like any other, but a toast answers it. Neither a level nor the energy
    // screen opens, and the settlement stays.
    EXPECT_EQ(Requests("TipUI_UIView"), 1);
    EXPECT_EQ(Requests("GetFrequencyUI_UIView"), 0);
    EXPECT_NE(Settlement(), nullptr);
}

TEST_F(InGame, TheBuiltInPlayerAnswersTheTopMostEndOfLevelScreen)
{
    // By default a revive offer is not taken; this choice asks for the advert instead.
    endoflevel::Choices watch;
    watch.reviveByAdvert = true;
    TimeOut(4);
    EXPECT_EQ(endoflevel::NextTap(), "");  // the countdown is left to run
    // NextTap names a path and taps nothing, so the countdown still runs out below although the
    // button was named.
    EXPECT_EQ(endoflevel::NextTap(watch), "ReviveUI_UIView/MainUI/ContinueBtn");
    ASSERT_TRUE(StepUntil([&] { return Settlement() != nullptr; }, 7));
    EXPECT_EQ(endoflevel::NextTap(), "SettlementUI_UIView/Main/ReplayBtn");
    UI().CloseUI<SettlementUI_UIView>();

    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::Stars, 18);
    WinLevel(3);
    // An empty path means there is nothing to tap yet.
    EXPECT_EQ(endoflevel::NextTap(), "");  // the sequence runs
    ASSERT_TRUE(StepUntil([&] { return UI().GetShowingUI<OpenBoxUI_UIView>() != nullptr; }, 4));
    EXPECT_EQ(endoflevel::NextTap(), "OpenBoxUI_UIView/GetBtn");
    UI().CloseUI<OpenBoxUI_UIView>();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(endoflevel::NextTap(), "SettlementUI_UIView/Main/NextLevel");
    // A path starts with the view's name and goes down through the names of its children, so it
    // must lead to the very button the binding holds.
    EXPECT_EQ(endoflevel::FindByPath("SettlementUI_UIView/Main/NextLevel"), Main().m_NextLevel);
    UI().CloseUI<SettlementUI_UIView>();

    UI().OpenUI<PauseUI_UIView>();
    // The component finds and taps the button by itself as time passes, and keeps the paths it
    // tapped; one tap is enough to close the pause screen.
    auto& player = world.CreateObject("player").AddComponent<EndOfLevelPlayer>();
    world.StepSeconds(1.5);
    EXPECT_EQ(player.Tapped(), std::vector<std::string>{"PauseUI_UIView/MainUI/ContinueBtn"});
    EXPECT_EQ(UI().GetShowingUI<PauseUI_UIView>(), nullptr);
    EXPECT_FALSE(endoflevel::TapPath("PauseUI_UIView/MainUI/ContinueBtn"));  // gone
}

TEST_F(InGame, TheDevelopmentEntryPrintsItsLineWhenTheSettlementOpens)
{
    std::string error;
    // This test does not use the fixture's StartGame, so it marks the guides as seen itself.
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PlyerGuideLevel, 6);
    ASSERT_TRUE(playlevel::StartLevel(4, false, error)) << error;
    GameManager::Instance().PauseSwitch(false);
    GameManager::Instance().GameTime = 0.05f;
    // 0.05 s of level time and the 5.5 s countdown come to more than these 5 s, so no result may
    // exist yet. The 2 s after it cover the rest and the 0.1 s until the loss settles.
    world.StepSeconds(5.0);
    EXPECT_FALSE(playlevel::Ended());  // the revive offer is still counting
    ASSERT_TRUE(StepUntil([] { return playlevel::Ended().has_value(); }, 2));
    EXPECT_NE(Settlement(), nullptr);
    EXPECT_EQ(playlevel::Ended()->Line(), "level 4 lost (time up): score 0, time left 0.0 s");
    EXPECT_TRUE(playlevel::Settled());
}

}  // namespace
