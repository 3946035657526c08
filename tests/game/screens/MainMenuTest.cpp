// The main menu on a fresh headless world with the real Menu package: what its play button and
// dots show for the account, and what its buttons do when there is nothing to spend, when their
// screen opens and when it is not in the game. Taps go through the UI root as a finger's would.
#include <algorithm>
#include <fstream>
#include <memory>

#include "engine/KeyValueStore.h"

#include "../level/GameFixture.h"
#include "game/infra/MsgDefine.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/screens/menu/LotteryUI_UIView.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/screens/menu/PiggyBankUI_UIView.h"
#include "game/screens/menu/SettingUI_UIView.h"
#include "game/screens/menu/ShopUI_UIView.h"
#include "game/screens/menu/TaskUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/localisation/LanguageData.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/GRoot.h"

namespace {

using boardtest::json;

// Builds a small known account and an open menu for each test, then lets the tests tap buttons and
// read the visible result. SetUp goes from store to tables to account to view, so the menu opens
// on data that is already in place. Press sends a tap through the UI root and steps the world,
// after which the tests look at the components through Com, at the tip texts through Tips, or at
// the opened screens through UIManager.
class MainMenu : public boardtest::GameTest {
protected:
    void SetUp() override
    {
        // The store first: the base set-up already writes prop counts, which need it once the
        // settings are registered (by an earlier test of the same run).
        const auto storePath = std::filesystem::temp_directory_path() / ("vossik-menu-" + std::to_string(::getpid()) + ".sqlite");
        // The file name holds only the process id, so every test of one run shares it; removing it
        // keeps settings saved by one test out of the next.
        std::filesystem::remove(storePath);
        store = std::make_unique<engine::KeyValueStore>(storePath.string());
        world.SetStore(store.get());
        GameTest::SetUp();
        PlayerSettingComponent::InitData();
        // Three levels make level 3 the last one, while an account at level 2 still has a level to
        // play.
        Load(json::array({boardtest::LevelJson(1, 4, 4, {2, 2, 2, 2}), boardtest::LevelJson(2, 4, 4, {2, 2, 2, 2}),
                          boardtest::LevelJson(3, 4, 4, {2, 2, 2, 2})}));
        const auto dir = std::filesystem::temp_directory_path() / ("vossik-board-" + std::to_string(::getpid()));
        json texts = json::array({{{"Key", "关卡{0}"}, {"English", "Level {0}"}},
                                  {{"Key", "敬请期待。。。"}, {"English", "More levels coming soon..."}}});
        // The temporary stream closes at the end of this statement, so the table is complete on
        // disk before Reload. A stream creates no folders, so Jsons must exist already.
        std::ofstream(dir / "Jsons" / XlsxJsonStructureLoader::FileName("LanguageInfo"))
            << CoreUtils::Utils::AESEncrypt(json{{"data", texts}}.dump()).value();
        LanguageData::Reload();
        // Reset comes first, as it would otherwise undo the values set below.
        UserInfo::Reset();
        UserInfo::SetUserToken("7.token");
        UserInfo::CurLevel = 2;
        UserInfo::Strength = 3;
        UIManager::Instance().LoadABPackage();
        view = UIManager::Instance().OpenUI<MainMenu_UIView>();
        ASSERT_NE(view, nullptr);
        world.StepSeconds(1.0);
    }
    void TearDown() override
    {
        UserInfo::Reset();
        GameTest::TearDown();
        // The world holds a plain pointer to the store, so it is detached before the fixture's
        // members are destroyed.
        world.SetStore(nullptr);
    }

    // Looks the component up through view on each call, so it follows a reassigned view. The cast
    // is dereferenced unchecked: view must be set.
    Menu::GUI_MainMenu& Com() { return *dynamic_cast<Menu::GUI_MainMenu*>(view->MainCom()); }
    void Press(uikit::GObject& button)
    {
        // Half the size is the middle in the button's own coordinates, (50, 20) for one of 100 by
        // 40, which LocalToRoot turns into a root position.
        uikit::GRoot::Instance().SimulateClick(button.LocalToRoot({button.width() / 2, button.height() / 2}));
        world.StepFrames(2);
    }
    // The texts of the tips shown so far.
    std::vector<std::string> Tips()
    {
        std::vector<std::string> out;
        // With no tip view the result is an empty list, so a test can compare it without opening
        // one first.
        auto* tips = UIManager::Instance().GetUI<TipUI_UIView>();
        auto* main = tips ? dynamic_cast<Menu::GUI_TipUI*>(tips->MainCom()) : nullptr;
        if (main)
            for (int i = 0; i < main->m_List->numChildren(); ++i)
                if (auto* item = dynamic_cast<Menu::GUI_TipItemCom*>(main->m_List->GetChildAt(i)))
                    out.push_back(item->m_TipContent1->text());
        return out;
    }

    std::unique_ptr<engine::KeyValueStore> store;
    MainMenu_UIView* view = nullptr;
};

TEST_F(MainMenu, ItIsCachedShowsThePlayersLevelAndItsDotsFollowTheStarBoxesAndTheLottery)
{
    EXPECT_TRUE(view->CacheUI());
    EXPECT_EQ(Com().m_StarBtn->title(), "Level 2");
    EXPECT_FALSE(Com().m_SettingBtn->m_Red->visible());
    EXPECT_FALSE(Com().m_TaskBtn->m_Red->visible());
    EXPECT_FALSE(Com().m_GiftBtn->m_Red->visible());
    EXPECT_FALSE(Com().m_LotteryBtn->m_Red->visible());

    ASSERT_TRUE(PlayerSettingComponent::SaveSetting(PlayerSettingEnum::Stars, int32_t{25}));  // one box's worth
    UserInfo::wheelRewardInfo = UserInfo::WheelRewardInfo{1, 2, 10, 2, 1, 0};
    // The stars were saved before this event, so a gift dot still hidden afterwards shows that the
    // event refreshes the lottery dot alone of the two.
    Messenger::Broadcast(MsgDefine::OnLotteryRed);
    EXPECT_TRUE(Com().m_LotteryBtn->m_Red->visible()) << "the lottery dot follows its event";
    EXPECT_FALSE(Com().m_GiftBtn->m_Red->visible()) << "the gift dot is refreshed when the menu shows";
    UIManager::Instance().ClearAll();
    EXPECT_TRUE(view->IsShowing) << "ClearAll leaves the cached menu";
    // ClearAll has left the menu showing, so it is hidden directly to make the next OpenUI show it
    // again.
    view->OnHide();
    view = UIManager::Instance().OpenUI<MainMenu_UIView>();
    EXPECT_TRUE(Com().m_GiftBtn->m_Red->visible());
    EXPECT_EQ(Com().m_GameMode->selectedIndex(), PlayerDataManager::Instance().PlayerType() ? 0 : 1);
}

TEST_F(MainMenu, OnTheLastLevelPlaySaysMoreAreComingAndWithoutEnergyItAsksForTheEnergyScreen)
{
    UserInfo::CurLevel = 3;  // as many levels as the table holds
    Press(*Com().m_StarBtn);
    EXPECT_EQ(Tips(), std::vector<std::string>{"More levels coming soon..."});
    // The refusal on the last level costs no energy.
    EXPECT_EQ(UserInfo::Strength, 3);
    EXPECT_EQ(views.Count("GetFrequencyUI_UIView"), 0);

    UserInfo::CurLevel = 2;
    UserInfo::Strength = 0;
    world.StepSeconds(2.5);  // the play button's click interval
    Press(*Com().m_StarBtn);
    EXPECT_EQ(views.Count("GetFrequencyUI_UIView"), 1);
    EXPECT_FALSE(UIManager::Instance().GetShowingUI<GameStage_UIView>());
}

// Template functions rather than capturing lambdas, so that each instance fits the plain function
// pointers in Case.
template <class T>
bool Showing()
{
    return UIManager::Instance().IsShowing<T>();
}
template <class T>
void Close()
{
    UIManager::Instance().CloseUI<T>();
}

TEST_F(MainMenu, TheMenuButtonsOpenTheirScreens)
{
    struct Case {
        uikit::GObject* button;
        const char* view;
        bool (*showing)();
        void (*close)();
    };
    const Case cases[] = {{Com().m_SettingBtn, "SettingUI_UIView", Showing<SettingUI_UIView>, Close<SettingUI_UIView>},
                          {Com().m_TaskBtn, "TaskUI_UIView", Showing<TaskUI_UIView>, Close<TaskUI_UIView>},
                          {Com().m_GiftBtn, "PiggyBankUI_UIView", Showing<PiggyBankUI_UIView>, Close<PiggyBankUI_UIView>},
                          {Com().m_LotteryBtn, "LotteryUI_UIView", Showing<LotteryUI_UIView>, Close<LotteryUI_UIView>},
                          {Com().m_ShopBtn, "ShopUI_UIView", Showing<ShopUI_UIView>, Close<ShopUI_UIView>}};
    for (const Case& c : cases) {
        Press(*c.button);
        EXPECT_TRUE(c.showing()) << c.view;
        // Closed before the next press, so each button is tapped without the previous screen open.
        c.close();
    }
}

}  // namespace
