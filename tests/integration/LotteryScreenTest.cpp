// The lucky wheel screen against a server: the try paid by an advert, the claim, the five-second
// spin onto the slot the server chose, the highlight and the prize flight. One test answers with
// chosen slots (a canned endpoint); the other runs against the real development server.
#include <fstream>

#include "../game/screens/MenuScreenFixture.h"
#include "DevServer.h"
#include "OnlineWorld.h"
#include "game/net/HttpUtils.h"
#include "game/net/NetManager.h"
#include "game/screens/menu/LotteryUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

using namespace menutest;
using testnet::DevConfig;

namespace {

// Open must run before SpinOnce, because it sets the view that SpinOnce waits on. Waiting for a
// server answer uses StepUntil and real time, while animations are advanced by fixed amounts with
// StepSeconds.
class LotteryScreenTest : public MenuScreenTest {
protected:
    // Steps frames in real time until done() holds (server answers take real time).
    bool StepUntil(const std::function<bool()>& done, double seconds = 10.0)
    {
        return testnet::StepFramesUntil(*world, done, seconds);
    }
    Menu::GUI_LotteryUI* Open()
    {
        view = ui().OpenUI<LotteryUI_UIView>();
        world->StepSeconds(0.6);
        // Null if the view did not open or its main component has another type, so callers assert
        // on the result.
        return view ? dynamic_cast<Menu::GUI_LotteryUI*>(view->MainCom()) : nullptr;
    }
    // Watches the advert for a try and waits until the server's answer starts the spin.
    void SpinOnce(Menu::GUI_LotteryUI* wheel)
    {
        Press(*wheel->m_WatchBtn);
        WatchAdvert();
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(StepUntil([&] { return !view->Idle(); })) << "the claim was not answered";
    }
    LotteryUI_UIView* view = nullptr;
};

// Writes a client configuration that sends both the API and the time requests to the given local
// port, and returns its path.
std::string CannedConf(const DevConfig& config, int port)
{
    auto conf = config.dir / "canned.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone reads it.
    std::ofstream(conf) << "request_key = " << config.RequestKeyHex() << "\napi_host = https://127.0.0.1:" << port
                        << "\ntime_host = https://127.0.0.1:" << port << "\nca_file = " << config.CaFile() << "\n";
    std::filesystem::permissions(conf, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    return conf.string();
}

}  // namespace

TEST_F(LotteryScreenTest, TheWheelStopsOnTheServersSlotAndIgnoresCloseWhileItSpins)
{
    DevConfig config("lottery-canned");
    testnet::CannedServer canned(config);
    Start();
    ASSERT_TRUE(HttpUtils::LoadClientConfig(CannedConf(config, canned.Port())));
    // This test makes no time request of its own, so the server clock's base is set by hand.
    UserInfo::serverBaseMs = 1;
    struct Case {
        int32_t index;  // the server's slot, from 0
        float rest;     // the wheel's rotation afterwards
    };
    // The first and last slots. The wheel rests at 1845 - 45 * (index + 1) degrees: index 0 gives
    // 1800, five full turns, and index 7 gives 1485, four turns and 45 degrees.
    for (const Case& c : {Case{0, 1800.0f}, Case{7, 1485.0f}}) {
        SCOPED_TRACE(c.index);
        UserInfo::wheelRewardInfo = UserInfo::WheelRewardInfo{40 + c.index, 3, 10, 2, 1, c.index};
        // The answer carries the next record, whose Index 3 differs from both cases. A wheel that
        // wrongly aimed at it would stop on slot 4, at 1665 degrees, and fail the checks below.
        canned.Answer("/connect/spin", {R"({"Strength":5,"Milliseconds":0,"Rwd":{"Id":99,"This":2,"Amount":50,"Type":2,"Multiple":1,"Index":3}})"});
        auto* wheel = Open();
        ASSERT_NE(wheel, nullptr);
        EXPECT_FALSE(wheel->m_Draw->m_Label->visible());  // the opening glow is gone
        EXPECT_EQ(wheel->m_WatchBtn->m_RestartText->text(), fmtx::Format(LanguageData::GetLocalization("看视频转动 {0}/{1}"), "3", "10"));
        SpinOnce(wheel);
        // TargetSlot counts from 1, while the server's index and Highlighted count from 0.
        EXPECT_EQ(view->TargetSlot(), c.index + 1);
        EXPECT_FALSE(wheel->m_WatchBtn->touchable());
        world->StepSeconds(2.0);
        Press(*wheel->m_CloseBtn);  // ignored while the wheel turns
        EXPECT_TRUE(view->IsShowing);
        if (c.index == 7)
            Shot("Lottery/spinning");
        // With the 2.0 seconds above this makes 5.1, just past the five-second spin.
        world->StepSeconds(3.1);
        EXPECT_FLOAT_EQ(wheel->m_Draw->rotation(), c.rest);
        EXPECT_EQ(view->Highlighted(), c.index);
        // The wheel has stopped, but the view stays busy until the prize flight ends.
        EXPECT_FALSE(view->Idle());
        world->StepSeconds(1.2);
        if (c.index == 7)
            Shot("Lottery/prize");
        EXPECT_TRUE(wheel->m_FlyIcon->visible());
        world->StepSeconds(0.5);
        EXPECT_TRUE(view->Idle());
        EXPECT_FALSE(wheel->m_FlyIcon->visible());
        EXPECT_TRUE(wheel->m_WatchBtn->touchable());
        Press(*wheel->m_CloseBtn);
        // The view must be fully closed here, since the next case opens it again.
        world->StepSeconds(1.0);  // the opening played backwards
        EXPECT_FALSE(view->IsShowing);
    }
}

TEST_F(LotteryScreenTest, WithNoTriesLeftTheButtonIsGreyedAndATryTipsNoTriesLeft)
{
    Start();
    // The second value, This, is the number of tries left; 0 is what puts the screen in its empty
    // state.
    UserInfo::wheelRewardInfo = UserInfo::WheelRewardInfo{1, 0, 10, 2, 1, 2};
    auto* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->m_state->selectedIndex(), 1);
    EXPECT_TRUE(wheel->m_WatchBtn->grayed());
    EXPECT_FALSE(wheel->m_WatchBtn->touchable());
    Shot("Lottery/empty");
    // The button takes no touches now, so the test calls Try directly to reach the check behind
    // it. No advert may open.
    view->Try();
    EXPECT_EQ(desktop->Screen().kind, host::AdKind::None);
    auto* tips = ui().GetShowingUI<TipUI_UIView>();
    ASSERT_NE(tips, nullptr);
    auto* item = dynamic_cast<Menu::GUI_TipItemCom*>(dynamic_cast<Menu::GUI_TipUI*>(tips->MainCom())->m_List->GetChildAt(0));
    EXPECT_EQ(item->m_TipContent1->text(), LanguageData::GetLocalization("次数不足!"));
}

TEST_F(LotteryScreenTest, TheSlotsShowTheTableInTheLanguagesCashFormAndTheEnergyNumber)
{
    Start("ru_RU");
    auto* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    for (const auto& info : ConfigManager::Instance().lotteryInfoDic()) {
        SCOPED_TRACE(info.id);
        // Slots are found by name from the table's id, so id 1 is "item_1". A missing child also
        // ends up null and fails the assertion.
        auto* slot = dynamic_cast<Menu::GUI_DrawItemCom*>(wheel->m_Draw->GetChild("item_" + std::to_string(info.id)));
        ASSERT_NE(slot, nullptr);
        // A row with cash shows a cash amount and an icon whose name depends on the language; any
        // other row shows its energy as a plain number with one fixed icon.
        if (info.cash > 0) {
            EXPECT_EQ(slot->m_value->text(), LanguageData::ConvertCashToLanguage(info.cash, false));
            EXPECT_EQ(slot->m_icon->url(), uikit::UIPackage::GetItemURL("Menu", LanguageData::GetLocalization("转盘现金图标")));
        } else {
            EXPECT_EQ(slot->m_value->text(), std::to_string(info.strength));
            EXPECT_EQ(slot->m_icon->url(), uikit::UIPackage::GetItemURL("Menu", "体力"));
        }
    }
}

TEST_F(LotteryScreenTest, AgainstTheDevelopmentServerTheWheelStopsOnTheSlotTheServerChose)
{
    DevConfig config("lottery-e2e");
    testnet::DevServer server(config);
    ASSERT_TRUE(server.Start()) << "vossik-server did not start";
    Start();
    ASSERT_TRUE(HttpUtils::LoadClientConfig(config.ClientConf()));
    ASSERT_TRUE(testnet::RegisterAndLogin([this](const std::function<bool()>& done) { return StepUntil(done); }));
    ASSERT_TRUE(UserInfo::wheelRewardInfo);
    // Copied before the spin, because the claim's answer replaces the record and the checks below
    // need the old one.
    const UserInfo::WheelRewardInfo chosen = *UserInfo::wheelRewardInfo;
    const int32_t usd = UserInfo::Usd;

    auto* wheel = Open();
    ASSERT_NE(wheel, nullptr);
    SpinOnce(wheel);
    EXPECT_EQ(view->TargetSlot(), chosen.Index + 1);
    world->StepSeconds(5.1);
    EXPECT_EQ(view->Highlighted(), chosen.Index);
    // The server picks the slot, so the angle is computed: index 2 gives 1845 - 135 = 1710
    // degrees.
    EXPECT_FLOAT_EQ(wheel->m_Draw->rotation(), 1845.0f - (chosen.Index + 1) * 45.0f);
    world->StepSeconds(1.6);
    EXPECT_TRUE(view->Idle());
    // The server paid the claimed prize and moved the wheel on.
    EXPECT_EQ(UserInfo::Usd, usd + (chosen.Type == 2 ? chosen.Amount : 0));
    ASSERT_TRUE(UserInfo::wheelRewardInfo);
    EXPECT_EQ(UserInfo::wheelRewardInfo->This, chosen.This - 1);
    EXPECT_NE(UserInfo::wheelRewardInfo->Id, chosen.Id);
}

TEST_F(LotteryScreenTest, PicturesOfTheSpinInEveryLanguage)
{
    // Pictures are the only purpose here, so without a target directory the test is skipped.
    if (!std::getenv("VOSSIK_SCREENS_DIR"))
        GTEST_SKIP() << "set VOSSIK_SCREENS_DIR to write the pictures";
    DevConfig config("lottery-shots");
    testnet::CannedServer canned(config);
    canned.Answer("/connect/spin", {R"({"Strength":5,"Milliseconds":0,"Rwd":{"Id":9,"This":6,"Amount":50,"Type":2,"Multiple":1,"Index":3}})"});
    for (const char* lang : {"en_US", "in_ID", "ja_JP", "ko_KR", "ru_RU"}) {
        // Each language gets its own Start and Stop, so the configuration, clock base and account
        // values are set again every time.
        Start(lang);
        ASSERT_TRUE(HttpUtils::LoadClientConfig(CannedConf(config, canned.Port())));
        UserInfo::serverBaseMs = 1;
        UserInfo::Usd = 1250;
        UserInfo::wheelRewardInfo = UserInfo::WheelRewardInfo{8, 7, 50, 2, 1, 2};
        auto* wheel = Open();
        ASSERT_NE(wheel, nullptr);
        SpinOnce(wheel);
        // Halfway through the five-second spin.
        world->StepSeconds(2.5);
        Shot(std::string(lang) + "/Lottery-spinning");
        // 6.2 seconds in, between the wheel's stop and the end of the prize flight.
        world->StepSeconds(3.7);
        Shot(std::string(lang) + "/Lottery-prize");
        // 7.2 seconds in, when the flight is over; the first test finds the view idle after 6.8.
        world->StepSeconds(1.0);
        Shot(std::string(lang) + "/Lottery-after");
        Stop();
    }
}
