// The energy screen and the cash-out form against the real development server: the energy
// flights after an advert, the withdrawal bodies the form sends per language, and one whole
// cash-out from the wallet on an account the server's development setting gave a balance.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "../game/screens/CurrencyScreensFixture.h"
#include "DevServer.h"
#include "OnlineWorld.h"
#include "QueryDb.h"
#include "engine/render/Renderer.h"
#include "game/localisation/LanguageData.h"
#include "game/net/HttpUtils.h"
#include "game/net/NetManager.h"
#include "game/playerdata/CashInfo.h"
#include "game/ui/GameBackUI_UIView.h"
#include "game/ui/UIHelper.h"
#include "uikit/UIPackage.h"
#include "uikit/UIRenderer.h"
#include "wire/Wire.h"

using json = nlohmann::json;
using testnet::DevConfig;
using testnet::DevServer;
using testnet::QueryInt;

namespace {

// The screens fixture with a development server whose new accounts start with 25.00 (its
// "new_account_usd" setting), registered and logged in before each test.
class CurrencyServer : public screenstest::CurrencyScreens {
protected:
    // The observer goes in before the registration, so the recorded requests begin with the login
    // traffic and a test has to filter them by address. The balance is kept in cents: 2500 here is
    // the 25.00 that the cash widget shows.
    void SetUp() override
    {
        CurrencyScreens::SetUp();
        ASSERT_TRUE(server.Start()) << "vossik-server did not start";
        ASSERT_TRUE(HttpUtils::LoadClientConfig(config.ClientConf()));
        HttpClient::Observer = [this](const HttpTask& t) {
            std::string plain;
            // A body that does not open with the client's key is recorded as an empty string. If
            // that happened to a withdrawal, json::parse in Withdrawals would throw and fail the
            // test instead of the request going unnoticed.
            if (!t.SentBody().empty())
                plain = wire::OpenBody(t.SentBody(), HttpUtils::EncryptKeyBytes()).value_or("");
            sent.push_back({t.url, plain});
        };
        ASSERT_TRUE(testnet::RegisterAndLogin([this](const std::function<bool()>& done) { return StepUntil(done); }));
        ASSERT_EQ(UserInfo::Usd, 2500);
    }
    void TearDown() override
    {
        // The observer holds a pointer to this fixture, and gtest makes a new fixture for each
        // test. Left in place, it would write into a destroyed object on the next request.
        HttpClient::Observer = nullptr;
        CurrencyScreens::TearDown();
    }

    // Steps frames on real time until done() holds (network answers need real time).
    bool StepUntil(const std::function<bool()>& done, double seconds = 10.0)
    {
        return testnet::StepFramesUntil(world, done, seconds);
    }
    // The press comes first so that this field is the one to receive the text. The text is queued
    // as an input event, and the one frame stepped afterwards lets the field take it before the
    // next press.
    void Type(uikit::GTextInput* input, const std::string& text)
    {
        Press(input);
        world.input().PushText({engine::TextEvent::Kind::Text, text});
        world.StepFrames(1);
    }
    // The withdrawal bodies sent so far.
    std::vector<json> Withdrawals() const
    {
        // Matches on the end of the address because the port before it differs from run to run.
        std::vector<json> out;
        for (const auto& s : sent)
            if (s.url.ends_with("/connect/goods/20"))
                out.push_back(json::parse(s.body));
        return out;
    }
    // Fills the form as a player would and presses its button.
    void FillAndSubmit(const std::string& account, const std::string& email, const std::string& name = {})
    {
        // An empty name leaves the name field untouched. The method returns right after the press
        // without waiting for the answer, so callers step frames until the confirmation shows.
        auto& form = *Main<Menu::GUI_SubmitInfoUI, SubmitInfoUI_UIView>().m_Submit;
        if (!name.empty())
            Type(form.m_NameInput, name);
        Type(form.m_AccountInput, account);
        Type(form.m_EmailInput, email);
        Press(form.m_OkBtn);
    }

    // The test's name keeps the folders of different tests apart. This member must stay declared
    // before the server: the server keeps a reference to it, and since members are destroyed in
    // reverse order, the process is gone before its folder is removed.
    DevConfig config{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    // DevServer passes its own default of 1950 first and these arguments after it, so the later
    // value has to win; the balance check in SetUp would catch it if it did not.
    DevServer server{config, {"--new-account-usd", "2500"}};
    struct Sent {
        std::string url, body;
    };
    std::vector<Sent> sent;
};

// One row of the form test: what the player picks and types in a language, and which service the
// withdrawal body must then name.
struct ServiceCase {
    const char* lang;
    // Otherwise the index of the entry in whichever of the form's two service lists is visible.
    int pick;  // -1: none picked
    // When empty, nothing is typed, yet the body must still carry "AccountName" as an empty
    // string.
    const char* name;
    const char* company;  // nullptr: no "AccountCom"
};

class CurrencyServerByLanguage : public CurrencyServer, public ::testing::WithParamInterface<ServiceCase> {
protected:
    // gtest sets the parameter before it constructs the fixture, so it can be read here even
    // during the earliest setup.
    std::string Language() const override { return GetParam().lang; }
};

}  // namespace

// The account starts with 5 energy and the advert gives 2, so the stored value jumps to 7 with the
// server's answer while the widget still reads 5. Each landing icon then adds one: 6 after the
// first, 7 after the second.
TEST_F(CurrencyServer, AnAdvertsEnergyCountsTheWidgetUpInTwoFlightsToTheServersValue)
{
    UIManager::Instance().OpenUI<GetFrequencyUI_UIView>();
    auto& screen = Main<Menu::GUI_GetFrequencyUI, GetFrequencyUI_UIView>();
    EXPECT_EQ(screen.m_FrequencyCom->m_FrequencyNum->text(), "5");
    EXPECT_EQ(screen.m_MainUI->m_num->text(), "x2");
    EXPECT_EQ(screen.m_MainUI->m_VideoBtn->m_RestartText->text(), "Free 5/20");
    Settle();
    Press(screen.m_MainUI->m_VideoBtn);
    ASSERT_TRUE(WatchAdvert());
    auto* view = UIManager::Instance().GetUI<GetFrequencyUI_UIView>();
    // The flights begin once the answer has arrived over the network, so this wait uses real time.
    // The steps after it use game time, which makes the landing moments repeatable.
    ASSERT_TRUE(StepUntil([&] { return view->Flying(); }));
    EXPECT_EQ(UserInfo::Strength, 7);  // the server's answer
    EXPECT_EQ(QueryInt(config.Db(), "SELECT strength FROM accounts"), 7);
    EXPECT_EQ(screen.m_MainUI->m_VideoBtn->m_RestartText->text(), "Free 4/20");
    EXPECT_EQ(screen.m_FrequencyCom->m_FrequencyNum->text(), "5");  // not before the icons land
    // At 0.55 s the first icon has landed and the second has not; 0.25 s later, at 0.80 s in all,
    // both have. Changing the flight times means changing these steps too.
    world.StepSeconds(0.55);
    EXPECT_EQ(screen.m_FrequencyCom->m_FrequencyNum->text(), "6");
    EXPECT_FALSE(screen.m_Fly1->visible());
    world.StepSeconds(0.25);
    EXPECT_EQ(screen.m_FrequencyCom->m_FrequencyNum->text(), "7");
    EXPECT_EQ(screen.m_FrequencyCom->m_CountTime->text(), "Max");
    world.StepSeconds(1.0);
    EXPECT_FALSE(view->Flying());
}

TEST_P(CurrencyServerByLanguage, TheFormSendsTheVariantsServiceAndNameAsTyped)
{
    const ServiceCase& c = GetParam();
    UIManager::Instance().OpenUI<SubmitInfoUI_UIView>();
    auto& form = *Main<Menu::GUI_SubmitInfoUI, SubmitInfoUI_UIView>().m_Submit;
    if (c.pick >= 0) {
        // The language decides which of the two lists is shown, so the pick goes to the visible
        // one.
        uikit::GList* list = form.m_List1->InternalVisible() ? form.m_List1 : form.m_List2;
        Press(list->GetChildAt(c.pick));
        // The selection controller moves to page 1 once a service is picked.
        EXPECT_EQ(form.m_selectCtrl->selectedIndex(), 1);
    }
    // Any text with both "@" and ".com" passes the format check, in either order.
    FillAndSubmit("0812-3456", "pay.com@mail", c.name);
    ASSERT_TRUE(StepUntil([&] { return Showing<ConfirmUI_UIView>(); }));
    EXPECT_FALSE(Showing<SubmitInfoUI_UIView>());
    const auto bodies = Withdrawals();
    // This check has to stop the test, because the lines below index the first body and would read
    // past an empty vector.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["Account"], "0812-3456");
    EXPECT_EQ(bodies[0]["Email"], "pay.com@mail");
    EXPECT_EQ(bodies[0]["AccountName"], c.name);
    if (c.company)
        EXPECT_EQ(bodies[0]["AccountCom"], c.company);
    else
        EXPECT_FALSE(bodies[0].contains("AccountCom"));
    auto& dialog = *dynamic_cast<Menu::GUI_ConfirmCom*>(
        UIManager::Instance().GetUI<ConfirmUI_UIView>()->MainCom()->GetChild("MainUI"));
    EXPECT_EQ(dialog.m_BigTip->text(), LanguageData::GetLocalization("返现成功"));
    EXPECT_EQ(dialog.m_type->selectedIndex(), 0);
}

// The two Korean rows show the default and the choice: with no pick the body names "kakao", and
// with entry 1 it names "naver". The English and Russian rows expect no service at all.
INSTANTIATE_TEST_SUITE_P(Variants, CurrencyServerByLanguage,
                         ::testing::Values(ServiceCase{"ko_KR", -1, "김민준", "kakao"},
                                           ServiceCase{"ko_KR", 1, "김민준", "naver"},
                                           ServiceCase{"in_ID", 1, "", "ovo"},
                                           ServiceCase{"en_US", -1, "", nullptr},
                                           ServiceCase{"ru_RU", -1, "", nullptr}),
                         [](const auto& info) {
                             // gtest wants unique names made of letters, digits and underscores.
                             // The language alone would repeat for Korean, so the service is
                             // added, giving "ko_KR_kakao" and "ko_KR_naver".
                             return std::string(info.param.lang) + "_" + (info.param.company ? info.param.company : "none");
                         });

// The whole way: the cash widget opens the wallet, the wallet the form, the form withdraws once
// (a second press while the answer is on its way sends nothing) and the client shows the new
// balance. The account's 25.00 comes from the server's "new_account_usd" development setting.
TEST_F(CurrencyServer, AWalletWithTwentyFiveWithdrawsTwentyOnceAndShowsTheRest)
{
    auto widget = uikit::UIPackage::CreateObject("GameStage", "GoldCom");
    // The root takes ownership of the widget, so this reference stays good while the widget
    // remains its child, through all the screens opened below.
    auto& cashCom = dynamic_cast<uikit::GComponent&>(uikit::GRoot::Instance().AddChild(std::move(widget)));
    UIHelper::SetCoinCom(&cashCom, 0);
    world.StepSeconds(0.3);
    EXPECT_EQ(cashCom.GetChild("Num")->text(), "25.00");
    Press(&cashCom);
    ASSERT_TRUE(Showing<CionBackUI_UIView>());
    auto& wallet = *Main<Menu::GUI_CionBackUI, CionBackUI_UIView>().m_Main;
    // The wallet writes whole amounts without decimals, so the same 2500 cents read "25" here and
    // "25.00" on the widget.
    EXPECT_EQ(wallet.m_Count->text(), "25");
    Settle();
    Press(wallet.m_GotBtn);
    ASSERT_TRUE(Showing<SubmitInfoUI_UIView>());

    auto& form = *Main<Menu::GUI_SubmitInfoUI, SubmitInfoUI_UIView>().m_Submit;
    FillAndSubmit("player-account-77", "player@mail.com");
    // FillAndSubmit has already pressed this button once; this is the second press, made before
    // the wait for the answer.
    Press(form.m_OkBtn);
    ASSERT_TRUE(StepUntil([&] { return Showing<ConfirmUI_UIView>(); }));
    // Gives a wrongly sent second withdrawal time to show up before the requests are counted.
    world.StepSeconds(0.5);

    EXPECT_EQ(Withdrawals().size(), 1u);
    // 2500 less the 2000 withdrawn leaves 500. The database is checked as well as the client's
    // copy further down, so both sides must agree on the new balance.
    EXPECT_EQ(QueryInt(config.Db(), "SELECT usd FROM accounts"), 500);
    EXPECT_EQ(QueryInt(config.Db(), "SELECT gcount FROM accounts"), 1);
    EXPECT_EQ(QueryInt(config.Db(), "SELECT count(*) FROM withdrawals WHERE amount = 2000"), 1);
    EXPECT_EQ(UserInfo::Usd, 500);
    EXPECT_EQ(UserInfo::GCount, 1);

    UIHelper::SetCoinCom(&cashCom, 0);  // what a screen with the widget does on "MoneyUpdate"
    world.StepSeconds(0.3);
    EXPECT_EQ(cashCom.GetChild("Num")->text(), "5.00");
    auto* dialog = UIManager::Instance().GetUI<ConfirmUI_UIView>()->MainCom()->GetChild("MainUI");
    Press(dynamic_cast<Menu::GUI_ConfirmCom*>(dialog)->m_OkBtn);
    Press(&cashCom);
    auto& again = *Main<Menu::GUI_CionBackUI, CionBackUI_UIView>().m_Main;
    // The remaining 5.00 is below the 20 needed, so the wallet shows the hint and pressing its
    // button must leave the form closed.
    EXPECT_EQ(again.m_Count->text(), "5");
    EXPECT_EQ(again.m_ButtonTip->text(), "Cash out becomes available at $20");
    Settle();
    Press(again.m_GotBtn);
    world.StepSeconds(0.5);
    EXPECT_FALSE(Showing<SubmitInfoUI_UIView>());
}

namespace {

// A window size in pixels; the name becomes both the picture folder and part of the test's name.
struct Aspect {
    const char* name;
    int w, h;
};

class CurrencyScreenshots : public CurrencyServer,
                            public ::testing::WithParamInterface<std::tuple<const char*, Aspect>> {
protected:
    std::string Language() const override { return std::get<0>(GetParam()); }
};

// Visible texts that still show a designer's stand-in or an unfilled placeholder.
void FindStandIns(const uikit::GObject& o, const std::string& path, std::vector<std::string>& out)
{
    // A hidden object ends the search for its whole subtree, so unfilled texts on pages the player
    // cannot see are not reported.
    if (!o.InternalVisible())
        return;
    if (dynamic_cast<const uikit::GTextField*>(&o)) {
        const std::string t = o.text();
        // "Text" must match the whole string, since it may well occur inside a real sentence,
        // while a placeholder counts anywhere in it.
        if (t == "Text" || t.find("{0}") != std::string::npos || t.find("{1}") != std::string::npos)
            out.push_back(path + ": " + t);
    }
    // Tested separately from the text check above, not as its alternative, so an object that is
    // both still has its children searched. The path grows by one name per level and tells where
    // the text sits.
    if (auto* c = dynamic_cast<const uikit::GComponent*>(&o))
        for (auto& ch : c->Children())
            FindStandIns(*ch, path + "/" + ch->name, out);
}

}  // namespace

// Every currency screen with this account's data over the menu's background, into
// build/screenshots/currency/<aspect>/<language>_<screen>.png for looking at.
TEST_P(CurrencyScreenshots, EveryScreenWithTheAccountsData)
{
    const Aspect& a = std::get<1>(GetParam());
    const std::string lang = Language().substr(0, 2);
    const std::string dir = std::string(VOSSIK_SCREENSHOT_DIR) + "/" + a.name;
    std::filesystem::create_directories(dir);
    // The input's screen size, the root's layout and the renderer's target must all get the same
    // size, or the picture would not match the layout.
    world.input().screenSize = {static_cast<float>(a.w), static_cast<float>(a.h)};
    uikit::GRoot::Instance().ApplyWindowSize(world.input().screenSize);
    auto renderer = engine::Renderer::CreateHeadless(a.w, a.h);
    uikit::UIRenderer::Attach(*renderer);
    auto packPictures = uikit::UIRenderer::pictureSource;
    // A picture that exists as a separate PNG in the resource store wins; other names go to the
    // source that was installed before, if there was one.
    uikit::UIRenderer::pictureSource = [packPictures](const std::string& name) -> engine::TextureRef {
        if (engine::ResourceStore::Contains(name + ".png"))
            return engine::ResourceStore::Load<engine::Texture>(name + ".png");
        return packPictures ? packPictures(name) : nullptr;
    };
    GameBackUI_UIView::SetGameBack("DefaultBack", "MainBg");
    // Opens a screen, lets it run for 0.6 s, saves the picture, searches it for unfilled texts and
    // closes it, so that the next picture starts without it. The view's type travels in the tag
    // argument, since a lambda's template argument is awkward to name in a call.
    auto shoot = [&](const std::string& screen, const std::function<void()>& open, auto viewTag) {
        using View = typename decltype(viewTag)::type;
        open();
        world.StepSeconds(0.6);
        renderer->RenderFrame();
        std::string error;
        EXPECT_TRUE(renderer->SavePng(dir + "/" + lang + "_" + screen + ".png", &error)) << error;
        std::vector<std::string> standIns;
        FindStandIns(*UIManager::Instance().GetUI<View>()->MainCom(), screen, standIns);
        // gtest evaluates the streamed message only when the check fails, so front() is never
        // called on an empty vector.
        EXPECT_TRUE(standIns.empty()) << standIns.front();
        UIManager::Instance().CloseUI<View>();
    };
    shoot("Shop", [] { UIManager::Instance().OpenUI<ShopUI_UIView>(); }, std::type_identity<ShopUI_UIView>{});
    shoot("PropOffer", [] { UIManager::Instance().OpenUI<GetPropUI_UIView>(int32_t{2}); },
          std::type_identity<GetPropUI_UIView>{});
    shoot("Energy", [] { UIManager::Instance().OpenUI<GetFrequencyUI_UIView>(); },
          std::type_identity<GetFrequencyUI_UIView>{});
    shoot("Wallet", [] { UIManager::Instance().OpenUI<CionBackUI_UIView>(); }, std::type_identity<CionBackUI_UIView>{});
    shoot("CashOut", [&] {
        UIManager::Instance().OpenUI<SubmitInfoUI_UIView>();
        Main<Menu::GUI_SubmitInfoUI, SubmitInfoUI_UIView>().m_Submit->m_EmailInput->SetText("player@mail.com");
    }, std::type_identity<SubmitInfoUI_UIView>{});
    UIManager::Instance().ClearAll();
    // The source is shared by the whole program, so the earlier one is put back for the tests that
    // follow.
    uikit::UIRenderer::pictureSource = packPictures;
}

// Five languages times three sizes make 15 tests of five pictures each, 75 in all. A test is named
// like "en_US_9x16", and its shop picture is 9x16/en_Shop.png.
INSTANTIATE_TEST_SUITE_P(FiveLanguagesThreeAspects, CurrencyScreenshots,
                         ::testing::Combine(::testing::Values("en_US", "in_ID", "ja_JP", "ko_KR", "ru_RU"),
                                            ::testing::Values(Aspect{"9x16", 1080, 1920}, Aspect{"9x21", 1080, 2520},
                                                              Aspect{"3x4", 1440, 1920})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });
