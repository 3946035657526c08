// The piggy bank, the reward box, the rating prompt, the task screen, the background list and
// detail, and the settings screen, driven through their buttons on the game's real packages.
#include <chrono>
#include <thread>

#include "MenuScreenFixture.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PigBankInfo.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/playerdata/SoundController.h"
#include "game/playerdata/StarBoxInfo.h"
#include "game/screens/menu/GetThemeUI_UIView.h"
#include "game/screens/menu/OpenBoxUI_UIView.h"
#include "game/screens/menu/PiggyBankUI_UIView.h"
#include "game/screens/menu/SettingUI_UIView.h"
#include "game/screens/menu/StarUI_UIView.h"
#include "game/screens/menu/TaskUI_UIView.h"
#include "game/screens/menu/ThemeUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

using namespace menutest;
using nlohmann::json;

namespace {

// Writes the stored setting directly, so a test can put the player in a given state without
// playing up to it.
void SetInt(PlayerSettingEnum key, int32_t v) { PlayerSettingComponent::SaveSetting(key, v); }

// The texts of the tips on screen.
std::vector<std::string> Tips()
{
    std::vector<std::string> out;
    auto* tips = UIManager::Instance().GetShowingUI<TipUI_UIView>();
    // With no tip screen showing, main stays null, the loop never runs and the result is an empty
    // vector, so callers can compare without a check of their own.
    auto* main = tips ? dynamic_cast<Menu::GUI_TipUI*>(tips->MainCom()) : nullptr;
    for (int i = 0; main && i < main->m_List->numItems(); ++i)
        if (auto* item = dynamic_cast<Menu::GUI_TipItemCom*>(main->m_List->GetChildAt(i)))
            out.push_back(item->m_TipContent1->text());
    return out;
}

}  // namespace

// ---------------------------------------------------------------- piggy bank

TEST_F(MenuScreenTest, APiggyBankFullEnoughOpensByItselfAfterTheThirdKeyAndPaysItsCoins)
{
    Start();
    SetInt(PlayerSettingEnum::PigBankCoinNum, 1000);
    // One key short of the three needed, so the single advert below completes the set.
    SetInt(PlayerSettingEnum::PigBankKeyNum, 2);
    // Taken before anything is paid, so the later checks compare differences and don't depend on
    // the starting balance.
    const int32_t coins = pd().coinInfo().CoinsNum();
    auto* view = ui().OpenUI<PiggyBankUI_UIView>();
    ASSERT_NE(view, nullptr);
    auto* main = dynamic_cast<Menu::GUI_PiggyBankUI*>(view->MainCom())->m_MainUI;
    world->StepSeconds(0.5);
    // The pages of this controller as the test meets them: 1 when the bank holds enough coins, 2
    // once it is open, 0 when there are too few coins.
    EXPECT_EQ(main->m_state->selectedIndex(), 1);
    EXPECT_EQ(main->m_KeyState->selectedIndex(), 2);
    EXPECT_EQ(main->m_GoldText->text(), "1000");
    EXPECT_EQ(main->m_NumText->text(), "2/3");
    EXPECT_EQ(main->m_TipText->text(), LanguageData::GetLocalization("金猪界面足够时描述"));
    Shot("PiggyBank/ready");

    // The advert's reward adds the third key, and that alone starts the opening; no further press
    // is made.
    Press(*main->m_GetBtn);
    WatchAdvert();
    EXPECT_EQ(pd().pigBankData().GetKeysNum(), 3);
    EXPECT_TRUE(view->Opening());
    Press(*main->m_CloseBtn);  // ignored while it opens
    world->StepSeconds(1.0);
    EXPECT_TRUE(view->IsShowing);
    EXPECT_EQ(pd().coinInfo().CoinsNum(), coins);  // not before 1.5 s
    EXPECT_NE(world->FindIncludingInactive("Gold"), nullptr);  // the coin fountain
    Shot("PiggyBank/opening");
    // Together with the second above this makes 1.6 s, just past the payout at 1.5 s. The keys are
    // spent at the same point as the coins are paid.
    world->StepSeconds(0.6);
    EXPECT_EQ(pd().coinInfo().CoinsNum(), coins + 1000);
    EXPECT_EQ(pd().pigBankData().GetKeysNum(), 0);
    EXPECT_EQ(main->m_state->selectedIndex(), 2);
    Shot("PiggyBank/open");
    // Lets the rest of the opening play out. The bank is then empty and back on its first page,
    // and the close button that was ignored before works again.
    world->StepSeconds(1.6);
    EXPECT_FALSE(view->Opening());
    EXPECT_EQ(main->m_state->selectedIndex(), 0);
    EXPECT_EQ(main->m_GoldText->text(), "0");
    Press(*main->m_CloseBtn);
    world->StepSeconds(0.5);
    EXPECT_FALSE(view->IsShowing);
    // The view has already stopped showing; one more frame lets the removal of its objects take
    // effect before the lookup.
    world->StepFrames(1);
    EXPECT_EQ(world->FindIncludingInactive("Gold"), nullptr);  // it goes with the screen
}

TEST_F(MenuScreenTest, APiggyBankUnder1000CoinsSaysNotEnoughWhateverTheKeys)
{
    Start();
    // Three keys is the case that matters most: a full set must still not open a bank that is
    // short of coins.
    for (int32_t keys : {0, 2, 3}) {
        SCOPED_TRACE(keys);
        SetInt(PlayerSettingEnum::PigBankCoinNum, 900);
        SetInt(PlayerSettingEnum::PigBankKeyNum, keys);
        auto* view = ui().OpenUI<PiggyBankUI_UIView>();
        auto* main = dynamic_cast<Menu::GUI_PiggyBankUI*>(view->MainCom())->m_MainUI;
        // Longer than the 1.5 s an opening takes to pay, so one started by mistake would already
        // have changed the page and spent the keys.
        world->StepSeconds(2.0);
        EXPECT_EQ(main->m_state->selectedIndex(), 0);
        EXPECT_EQ(main->m_TipText->text(), LanguageData::GetLocalization("金猪界面金币不足描述"));
        // The bar follows the coins alone: 900 reads 60 for every key count.
        EXPECT_DOUBLE_EQ(main->m_Progress->value(), 60.0);
        EXPECT_FALSE(view->Opening());
        EXPECT_EQ(pd().pigBankData().GetKeysNum(), keys);
        ui().CloseUI<PiggyBankUI_UIView>();
    }
}

// ---------------------------------------------------------------- reward box

class RewardBoxTest : public MenuScreenTest {
protected:
    void SetUp() override
    {
        // Box 1: 2 × prop 1 and 50 coins; task line 1 awards 1 × prop 1 at 40 tiles.
        tables["BoxInfo"] = json::array({{{"id", 1}, {"award", {1, 2}}, {"coin", 50}}});
        // A task's award is a list by position: entry n is the count of prop n, so {1} is one of
        // prop 1 and {0, 1} is one of prop 2. The box table above differs: its {1, 2} is a pair of
        // prop and count. Type 1 counts tiles and type 2 counts levels passed. The tables have to
        // be filled before Start.
        tables["TaskInfo"] = json::array({{{"id", 1}, {"type", 1}, {"target", 40}, {"desc", "消除{0}个方块"}, {"award", {1}}, {"coin", 0}},
                                          {{"id", 2}, {"type", 2}, {"target", 1}, {"desc", "通关{0}次"}, {"award", json::array()}, {"coin", 30}},
                                          {{"id", 3}, {"type", 1}, {"target", 70}, {"desc", "消除{0}个方块"}, {"award", {0, 1}}, {"coin", 0}},
                                          {{"id", 4}, {"type", 2}, {"target", 2}, {"desc", "通关{0}次"}, {"award", json::array()}, {"coin", 40}}});
        Start();
        SetInt(PlayerSettingEnum::Stars, 20);
        SetInt(PlayerSettingEnum::BoxId, 0);
        pd().playerTaskInfo().OnSettlement(40);  // line 1 done, line 2 at 1/1 … set it back
        pd().playerTaskInfo().Line2().progress = 0;
        // Read after the setup, so the tests can check what the box alone adds.
        coins = pd().coinInfo().CoinsNum();
        prop1 = pd().propInfo().GetPropNum(1);
    }
    // Returns null when the screen does not open or its component has another type, which the
    // first test asserts on before using it.
    Menu::GUI_OpenBoxUI* Open()
    {
        auto* view = ui().OpenUI<OpenBoxUI_UIView>(GameSettlementEnum::Win);
        return view ? dynamic_cast<Menu::GUI_OpenBoxUI*>(view->MainCom()) : nullptr;
    }
    int32_t coins = 0, prop1 = 0;
};

TEST_F(RewardBoxTest, TheBoxListsTheStarBoxAndTheTaskAwardsMergedByPropWithTheCoinsLast)
{
    auto* box = Open();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_state->selectedIndex(), 0);
    world->StepSeconds(0.6);
    Shot("OpenBox/opening");
    // At 1.4 s in all the opening has ended and the controller has moved from page 0 to page 1.
    world->StepSeconds(0.8);
    EXPECT_EQ(box->m_state->selectedIndex(), 1);
    world->StepSeconds(1.0);
    Shot("OpenBox/open");
    // Two from the box and one from the task are the same prop, so they share one row with the
    // number 3; the coins make the second row.
    ASSERT_EQ(box->m_GiftList->numItems(), 2);
    auto* first = dynamic_cast<Menu::GUI_GiftCom*>(box->m_GiftList->GetChildAt(0));
    auto* last = dynamic_cast<Menu::GUI_GiftCom*>(box->m_GiftList->GetChildAt(1));
    EXPECT_EQ(first->m_Num->text(), "3");
    EXPECT_EQ(first->m_icon->url(), uikit::UIPackage::GetItemURL("Menu", "prop1"));
    EXPECT_EQ(last->m_Num->text(), "50");
    EXPECT_EQ(last->m_icon->url(), uikit::UIPackage::GetItemURL("Menu", "金币"));

    Press(*box->m_GetBtn);
    EXPECT_EQ(pd().propInfo().GetPropNum(1), prop1 + 3);
    EXPECT_EQ(pd().coinInfo().CoinsNum(), coins + 50);
    // Claiming moves the box id from 0 to 1 and uses up the task award, so neither can be paid
    // again from the same progress.
    EXPECT_EQ(pd().starBoxInfo().GetBoxId(), 1);
    EXPECT_FALSE(pd().playerTaskInfo().CanGetTaskAward());
    // Comparing the whole list also checks that a single tip appears, not one for each reward.
    EXPECT_EQ(Tips(), std::vector<std::string>{LanguageData::GetLocalization("奖励已发放")});
    EXPECT_EQ(ui().GetShowingUI<OpenBoxUI_UIView>(), nullptr);
    world->StepFrames(1);
    EXPECT_EQ(world->FindIncludingInactive("Partical"), nullptr);
}

TEST_F(RewardBoxTest, DoublingAfterTheAdvertPaysEverythingTwice)
{
    auto* box = Open();
    // Waits out the opening, since the buttons belong to the opened box.
    world->StepSeconds(1.5);
    Press(*box->m_GetDoubleBtn);
    EXPECT_EQ(pd().propInfo().GetPropNum(1), prop1);  // nothing before the advert's reward
    WatchAdvert();
    // Twice the merged amounts: (2 + 1) × 2 = 6 of prop 1, and 50 × 2 = 100 coins.
    EXPECT_EQ(pd().propInfo().GetPropNum(1), prop1 + 6);
    EXPECT_EQ(pd().coinInfo().CoinsNum(), coins + 100);
    EXPECT_EQ(ui().GetShowingUI<OpenBoxUI_UIView>(), nullptr);
}

// ---------------------------------------------------------------- rating prompt

TEST_F(MenuScreenTest, SubmittingClosesThePromptAndOnlyFiveStarsOpenTheStorePage)
{
    // The process id keeps test runs going on at the same time from writing to each other's
    // record.
    const fs::path record = fs::temp_directory_path() / ("vossik-url-" + std::to_string(getpid()));
    const fs::path opener = record.string() + ".sh";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << record.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    setenv("VOSSIK_URL_OPENER", opener.c_str(), 1);
    Start();
    // No star, the highest rating that must not open the store, and the one that must.
    for (int stars : {0, 4, 5}) {
        SCOPED_TRACE(stars);
        auto* view = ui().OpenUI<StarUI_UIView>();
        auto* main = dynamic_cast<Menu::GUI_StarUI*>(view->MainCom())->m_MainCom;
        world->StepSeconds(0.4);
        // Each opening starts without a rating, also after the pass that chose four stars.
        EXPECT_EQ(main->m_StarState->selectedIndex(), 0);
        ASSERT_EQ(main->m_StarList->numItems(), 5);
        if (stars > 0)
            Press(*main->m_StarList->GetChildAt(stars - 1));
        EXPECT_EQ(main->m_StarState->selectedIndex(), stars > 0 ? 1 : 0);
        // A rating lights every star up to the chosen one: four stars light indices 0 to 3 and
        // leave index 4 dark.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(dynamic_cast<Menu::GUI_StarBtn*>(main->m_StarList->GetChildAt(i))->m_select->selectedIndex(),
                      i < stars ? 1 : 0);
        if (stars == 4)
            Shot("Star/four");
        Press(*main->m_GotBtn);
        world->StepSeconds(0.5);
        EXPECT_FALSE(view->IsShowing);
    }
    std::string seen;
    // The script runs as a separate process, so its output is awaited in real time, not by
    // stepping the world. It gets up to 200 × 10 ms, about 2 s, and the loop ends at the first
    // line read.
    for (int i = 0; i < 200 && seen.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::getline(in, seen);
    }
    // The environment belongs to the whole process, so the variable must not stay set for later
    // tests.
    unsetenv("VOSSIK_URL_OPENER");
    fs::remove(opener);
    std::ifstream in(record);
    std::vector<std::string> opened;
    // All lines are collected, so that an extra page opened by the lower ratings makes the
    // comparison fail just as a missing one does.
    for (std::string l; std::getline(in, l);)
        opened.push_back(l);
    fs::remove(record);
    EXPECT_EQ(opened, std::vector<std::string>{StarUI_UIView::StorePage});
}

// ---------------------------------------------------------------- tasks

TEST_F(MenuScreenTest, TaskItemsShowTheLineTheirProgressAndThePlusAward)
{
    // The 2 in fourth position means two of prop 4, hence the "prop4" icon and "+2" below. The
    // second line awards no props, so its button shows the coins instead.
    tables["TaskInfo"] = json::array({{{"id", 1}, {"type", 1}, {"target", 40}, {"desc", "消除{0}个方块"}, {"award", {0, 0, 0, 2}}, {"coin", 0}},
                                      {{"id", 2}, {"type", 2}, {"target", 3}, {"desc", "通关{0}次"}, {"award", json::array()}, {"coin", 30}}});
    Start();
    pd().playerTaskInfo().OnSettlement(10);
    auto* view = ui().OpenUI<TaskUI_UIView>();
    auto* main = dynamic_cast<Menu::GUI_TaskUI*>(view->MainCom())->m_MainUI;
    world->StepSeconds(0.5);
    Shot("Task/rest");
    struct Want {
        Menu::GUI_TaskUICom* item;
        const char* icon;
        std::string name, content, award, price;
        double progress;
    };
    // The target fills the {0} of the translated description. The bars are percentages: 10 / 40 is
    // 25 and 1 / 3 is 33.33.
    for (const Want& w : {Want{main->m_Item1, "任务图标1", fmtx::Format(LanguageData::GetLocalization("消除{0}个方块"), "40"), "10/40", "prop4", "+2", 25.0},
                          Want{main->m_Item2, "任务图标2", fmtx::Format(LanguageData::GetLocalization("通关{0}次"), "3"), "1/3", "金币", "+30", 100.0 / 3}}) {
        SCOPED_TRACE(w.content);
        EXPECT_EQ(w.item->m_icon->url(), uikit::UIPackage::GetItemURL("Menu", w.icon));
        EXPECT_EQ(w.item->m_name->text(), w.name);
        EXPECT_EQ(w.item->m_content->text(), w.content);
        // A third has no exact binary value, so the bar is compared with a tolerance.
        EXPECT_NEAR(w.item->m_progress->value(), w.progress, 1e-6);
        EXPECT_EQ(w.item->m_button->m_awardIcon->url(), uikit::UIPackage::GetItemURL("Menu", w.award));
        EXPECT_EQ(w.item->m_button->m_Price->text(), w.price);
    }
}

// ---------------------------------------------------------------- backgrounds

TEST_F(MenuScreenTest, BackgroundsUnlockByAdvertAndTheListFollowsTheOneInUse)
{
    Start();
    auto* list = ui().OpenUI<ThemeUI_UIView>();
    auto* main = dynamic_cast<Menu::GUI_ThemeUI*>(list->MainCom())->m_MainUI;
    world->StepSeconds(0.5);
    Shot("Theme/fresh");
    // A fresh install: 20 backgrounds, only the first unlocked and selected.
    ASSERT_EQ(main->m_ThemeList->numItems(), 20);
    for (int i = 0; i < 20; ++i) {
        auto* item = dynamic_cast<Menu::GUI_ThemeCom*>(main->m_ThemeList->GetChildAt(i));
        EXPECT_EQ(item->m_lock->selectedIndex(), i == 0 ? 0 : 1) << i;
        // List positions count from 0 and backgrounds from 1, so position 0 shows the icon ending
        // in 1. The same shift applies to every index below.
        EXPECT_EQ(item->m_Icon->url(), uikit::UIPackage::GetItemURL("Menu", "主题" + std::to_string(i + 1)));
    }
    EXPECT_EQ(list->SelectedIndex(), 0);

    // A locked one opens its detail, not new, and the first stays selected.
    Press(*main->m_ThemeList->GetChildAt(2));
    auto* detail = ui().GetShowingUI<GetThemeUI_UIView>();
    ASSERT_NE(detail, nullptr);
    // The item pressed is at position 2, which is background 3.
    EXPECT_EQ(detail->Shown().index, 3);
    EXPECT_FALSE(detail->Shown().isNew);
    EXPECT_EQ(list->SelectedIndex(), 0);
    auto* com = dynamic_cast<Menu::GUI_GetThemeUI*>(detail->MainCom())->m_MainUI;
    EXPECT_EQ(com->m_unlock->selectedIndex(), 0);
    world->StepSeconds(0.5);
    Shot("GetTheme/locked");

    // The advert unlocks it and the detail turns new; using it makes it current.
    Press(*com->m_VideoBtn);
    // The unlock waits for the advert's reward; pressing the video button only starts the advert.
    WatchAdvert();
    EXPECT_TRUE(pd().backGroundInfo().IsUnlocked(3));
    EXPECT_TRUE(detail->Shown().isNew);
    EXPECT_EQ(com->m_unlock->selectedIndex(), 1);
    // The list under the detail drops its lock at once, without being opened again.
    EXPECT_EQ(dynamic_cast<Menu::GUI_ThemeCom*>(main->m_ThemeList->GetChildAt(2))->m_lock->selectedIndex(), 0);
    world->StepSeconds(0.5);
    Shot("GetTheme/new");
    Press(*com->m_UseBtn);
    // Gives the closing animation time to end, as the view counts as showing until then.
    world->StepSeconds(0.5);
    EXPECT_FALSE(detail->IsShowing);
    EXPECT_EQ(pd().backGroundInfo().CurBackGround(), 3);
    // Background 3 is position 2, so the list behind has followed the choice made in the detail.
    EXPECT_EQ(list->SelectedIndex(), 2);
    Shot("Theme/third");

    // An unlocked one is used at once.
    Press(*main->m_ThemeList->GetChildAt(0));
    // Checked without stepping the world: the tap itself changes the background, and no detail
    // opens.
    EXPECT_EQ(pd().backGroundInfo().CurBackGround(), 1);
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_EQ(ui().GetShowingUI<GetThemeUI_UIView>(), nullptr);
}

// ---------------------------------------------------------------- settings

TEST_F(MenuScreenTest, TheSwitchesShowTheStoredSettingsEachTimeAndClosingShowsAnInterstitial)
{
    Start();
    auto& sound = SoundController::Instance();
    // Music and effects differ in both passes, so two switches wired the wrong way round would
    // show up.
    for (auto [music, effects] : {std::pair{false, true}, std::pair{true, false}}) {
        // Stored before the screen opens, because the switches take their positions from the
        // settings on opening.
        sound.SetIsMusicOn(music);
        sound.SetIsSoundOn(effects);
        auto* view = ui().OpenUI<SettingUI_UIView>();
        auto* main = dynamic_cast<Menu::GUI_SettingUI*>(view->MainCom())->m_MainUI;
        world->StepSeconds(0.5);
        EXPECT_EQ(main->m_MusicSwitch->selected(), music);
        EXPECT_EQ(main->m_SoundSwitch->selected(), effects);
        if (!music)
            Shot("Setting/rest");
        // A tap flips the stored setting.
        Press(*main->m_MusicSwitch);
        EXPECT_EQ(sound.IsMusicOn(), !music);
        // The controller and the stored setting are both checked, so that the change also outlives
        // the running game.
        EXPECT_EQ(PlayerSettingComponent::ReadBool(PlayerSettingEnum::MusicSwitch), !music);
        Press(*main->m_SoundSwitch);
        EXPECT_EQ(sound.IsSoundOn(), !effects);
        Press(*main->m_CloseBtn);
        // The advert comes up with the press itself, while the settings screen is still closing
        // behind it.
        EXPECT_EQ(desktop->Screen().kind, host::AdKind::Interstitial);
        world->StepSeconds(0.5);
        EXPECT_FALSE(view->IsShowing);
        world->StepSeconds(0.5);
        // The advert has to be dismissed, with two frames to take effect, before the next pass
        // opens the screen again.
        desktop->PressClose();
        world->StepFrames(2);
    }
    // The backgrounds button leads to the list.
    auto* view = ui().OpenUI<SettingUI_UIView>();
    world->StepSeconds(0.5);
    // The list opens within the press, so no time is stepped before the check.
    Press(*dynamic_cast<Menu::GUI_SettingUI*>(view->MainCom())->m_MainUI->m_ThemeBtn);
    EXPECT_NE(ui().GetShowingUI<ThemeUI_UIView>(), nullptr);
}
