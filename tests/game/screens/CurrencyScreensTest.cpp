// The shop, the prop offer, the wallet and the cash-out form's checks, pressed through the UI
// root with the shipped tables and packages (the server-side paths are in the integration tests).
#include "CurrencyScreensFixture.h"

#include "game/core/ConfirmUIData.h"
#include "game/level/GameManager.h"
#include "game/localisation/LanguageData.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/ui/UIHelper.h"
#include "uikit/GLoader.h"
#include "uikit/UIPackage.h"

using namespace screenstest;

namespace {

// Opens each currency view, presses its buttons through the fixture and compares the texts,
// balances, toasts and pause state that follow. Coins and Props read the shared player data
// directly, so a purchase is checked in the model as well as on the screen. Where a press should
// close a view, the test first lets the opening transition end, since a close during it is
// ignored. The tests by language repeat the wallet, form and dialog checks for each row of a table
// of expected texts.
int32_t Coins()
{
    return PlayerDataManager::Instance().coinInfo().CoinsNum();
}
// Returned by reference, so a test that changes a count through it changes the player data the
// views read.
PlayerPropInfo& Props()
{
    return PlayerDataManager::Instance().propInfo();
}

}  // namespace

TEST_F(CurrencyScreens, TheShopPausesTheLevelSellsEachTableItemAndResumesWhenClosed)
{
    auto& gm = GameManager::Instance();
    // The game manager is a singleton and may carry a pause over from earlier, which would make
    // the check after opening meaningless.
    gm.IsPause = false;
    UIManager::Instance().OpenUI<ShopUI_UIView>();
    EXPECT_TRUE(gm.IsPause);
    auto& shop = *Main<Menu::GUI_ShopUI, ShopUI_UIView>().m_Main;
    ASSERT_EQ(shop.m_ShopList->numItems(), 4);
    // List positions start at 0 and prop ids at 1: item(0) sells prop 1 for 50 coins, item(1)
    // sells prop 2 for 120.
    auto item = [&](int i) { return dynamic_cast<Menu::GUI_ShopCom*>(shop.m_ShopList->GetChildAt(i)); };
    EXPECT_EQ(item(0)->m_Num->text(), "x1");
    EXPECT_EQ(item(0)->m_icon->url(), uikit::UIPackage::GetItemURL("Menu", "prop1"));
    EXPECT_EQ(item(1)->m_BuyBtn->m_Price->text(), "120");
    EXPECT_EQ(shop.m_Title->text(), "Shop");
    Settle();

    // 100 coins on a fresh install: the 120 item is refused, the 50 one bought.
    Press(item(1)->m_BuyBtn);
    EXPECT_TRUE(Tipped("Not enough coins!"));
    // A refusal must leave both sides alone: the 100 coins stay, and so do the three units of prop
    // 2.
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(Props().GetPropNum(2), 3);
    Press(item(0)->m_BuyBtn);
    EXPECT_TRUE(Tipped("Purchase successful!"));
    // 100 - 50 = 50 coins, and the "x1" pack takes prop 1 from 3 to 4.
    EXPECT_EQ(Coins(), 50);
    EXPECT_EQ(Props().GetPropNum(1), 4);
    // The balance is checked straight after the press, but the widget's number gets 0.3 s to catch
    // up.
    world.StepSeconds(0.3);
    auto& shopUi = Main<Menu::GUI_ShopUI, ShopUI_UIView>();
    auto* gold = shopUi.m_GoldCom;
    EXPECT_EQ(gold->GetChild("Number")->text(), "50");

    Press(shop.m_CloseBtn);
    // The close has a transition of its own, so the view is given half a second before it must be
    // gone.
    world.StepSeconds(0.5);
    EXPECT_FALSE(Showing<ShopUI_UIView>());
    EXPECT_FALSE(gm.IsPause);
}

TEST_F(CurrencyScreens, TheShopsFreeCoinsArriveOnlyAfterTheAdvertWasWatched)
{
    UIManager::Instance().OpenUI<ShopUI_UIView>();
    auto& coin = *Main<Menu::GUI_ShopUI, ShopUI_UIView>().m_Main->m_CoinCom;
    EXPECT_EQ(coin.m_Num->text(), "+100");
    EXPECT_EQ(coin.m_BuyBtn->m_RestartText->text(), "Free");
    Settle();
    Press(coin.m_BuyBtn);
    // The press does no more than start the advert; the balance is still 100 while it is on screen
    // and becomes 100 + 100 = 200 once it was watched.
    EXPECT_EQ(desktop->Screen().kind, host::AdKind::Rewarded);
    EXPECT_EQ(Coins(), 100);
    ASSERT_TRUE(WatchAdvert());
    EXPECT_EQ(Coins(), 200);
    EXPECT_TRUE(Tipped("Reward received"));
}

TEST_F(CurrencyScreens, ThePropOfferOpensTheShopWhenCoinsAreShortAndElseBuysOneUnitAndCloses)
{
    auto& gm = GameManager::Instance();
    gm.IsPause = false;
    // Takes prop 2 from its starting 3 to 0, the state in which the offer is due.
    Props().OnPropNumChange(2, -3);
    Props().CheckShowGetUI(2);  // the player data's own way in, through the model seam
    ASSERT_TRUE(Showing<GetPropUI_UIView>());
    EXPECT_TRUE(gm.IsPause);
    auto& offer = *Main<Menu::GUI_GetPropUI, GetPropUI_UIView>().m_MainUI;
    EXPECT_EQ(offer.m_BuyBtn->m_Price->text(), "120");
    // The expected text comes from the same lookup by key, so rewording the translation does not
    // break this check.
    EXPECT_EQ(offer.m_desc->text(), LanguageData::GetLocalization("立即消除炸弹和它的同伴"));
    EXPECT_EQ(offer.m_VideoBtn->m_RestartText->text(), "Free 5/5");
    Settle();

    Press(offer.m_BuyBtn);  // 100 coins, price 120
    EXPECT_TRUE(Showing<ShopUI_UIView>());
    EXPECT_TRUE(Showing<GetPropUI_UIView>());
    // The shop opened on top of the offer instead of a sale: no unit was added and no coin taken.
    EXPECT_EQ(Props().GetPropNum(2), 0);
    EXPECT_EQ(Coins(), 100);
    UIManager::Instance().CloseUI<ShopUI_UIView>();
    EXPECT_TRUE(gm.IsPause);  // the offer still shows: the level stays paused

    PlayerDataManager::Instance().coinInfo().OnGetCoins(50);  // the widget follows "MoneyUpdate"
    world.StepSeconds(0.3);
    auto& offerUi = Main<Menu::GUI_GetPropUI, GetPropUI_UIView>();
    EXPECT_EQ(offerUi.m_GoldCom->GetChild("Number")->text(), "150");
    // Now 150 - 120 = 30 coins remain and prop 2 goes from 0 to 1. The purchase closes the offer,
    // and with the shop already closed nothing holds the pause any longer.
    Press(offer.m_BuyBtn);
    EXPECT_EQ(Props().GetPropNum(2), 1);
    EXPECT_EQ(Coins(), 30);
    world.StepSeconds(0.5);
    EXPECT_FALSE(Showing<GetPropUI_UIView>());
    EXPECT_FALSE(gm.IsPause);
}

TEST_F(CurrencyScreens, ThePropOffersFreeClaimsPlayAnAdvertUntilNoneAreLeft)
{
    // Stored before the view opens, because its button label is read right after opening.
    PlayerSettingComponent::SaveSetting(PropGetCountKey(3), 0);
    UIManager::Instance().OpenUI<GetPropUI_UIView>(int32_t{3});
    auto& offer = *Main<Menu::GUI_GetPropUI, GetPropUI_UIView>().m_MainUI;
    EXPECT_EQ(offer.m_VideoBtn->m_RestartText->text(), "Free 0/5");
    Settle();
    Press(offer.m_VideoBtn);
    EXPECT_TRUE(Tipped("No tries left!"));
    // With no claims left the press must end in the toast, without starting an advert or adding a
    // unit.
    EXPECT_EQ(desktop->Screen().kind, host::AdKind::None);
    EXPECT_EQ(Props().GetPropNum(3), 3);

    // The stored count changes while the offer is open, so the next press has to consult the store
    // and not what it found at opening. One claim then takes it from 2 to 1.
    PlayerSettingComponent::SaveSetting(PropGetCountKey(3), 2);
    Press(offer.m_VideoBtn);
    EXPECT_EQ(desktop->Screen().kind, host::AdKind::Rewarded);
    ASSERT_TRUE(WatchAdvert());
    EXPECT_EQ(Props().GetPropNum(3), 4);
    EXPECT_EQ(Props().FreeGetCount(3), 1);
    EXPECT_TRUE(Tipped("Reward received"));
    world.StepSeconds(0.5);
    EXPECT_FALSE(Showing<GetPropUI_UIView>());
}

TEST_F(CurrencyScreens, TheWalletLeadsToTheCashOutFormOnlyFromTwoThousandCents)
{
    // The two rows stand on either side of the limit: 1999 cents is one short of $20, 2000 is
    // exactly enough.
    const struct {
        int32_t cents;
        bool form;
        const char* hint;
    } cases[] = {{1999, false, "Cash out becomes available at $20"}, {2000, true, "You have enough to cash out now!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cents);
        UserInfo::Usd = c.cents;
        // The current level and the reward level both count: 5, 6, 7 and 8 are still to be
        // cleared, so 8 - 5 + 1 = 4.
        UserInfo::passRewardInfo.Next = 8;  // level 5 now: 4 more levels
        UIManager::Instance().OpenUI<CionBackUI_UIView>();
        auto& wallet = *Main<Menu::GUI_CionBackUI, CionBackUI_UIView>().m_Main;
        EXPECT_EQ(wallet.m_ButtonTip->text(), c.hint);
        EXPECT_EQ(wallet.m_SmallTip->text(), "Clear 4 more levels to get a cash reward");
        EXPECT_EQ(wallet.m_GotBtn->m_ThemeText->text(), "Got it");
        Settle();
        Press(wallet.m_GotBtn);
        world.StepSeconds(0.5);
        // The button closes the wallet in both rounds; the balance decides just whether the form
        // follows.
        EXPECT_FALSE(Showing<CionBackUI_UIView>());
        EXPECT_EQ(Showing<SubmitInfoUI_UIView>(), c.form);
        // Also runs in the first round, where no form was opened, so that each round ends without
        // one.
        UIManager::Instance().CloseUI<SubmitInfoUI_UIView>();
    }
}

TEST_F(CurrencyScreens, TheCashOutFormRefusesWithTheFirstProblemsToastAndSendsNothing)
{
    // Each row spoils one field and keeps the other acceptable, so the toast can be tied to one
    // check. The .net row shows that the address check asks for more than an @. The byte \xff
    // cannot occur in UTF-8, and its literal is split because a hex escape would otherwise swallow
    // the digits 45 as well.
    const struct {
        std::string account, email;
        const char* tip;
    } cases[] = {
        {"", "me@mail.com", "Please enter your account number"},
        {"12345", "", "Please enter your e-mail address"},
        {"12345", "me@mail.net", "That e-mail address doesn't look right"},
        {"12345", "me.mail.com", "That e-mail address doesn't look right"},
        {"123\n45", "me@mail.com", "Please remove line breaks and special characters"},
        {"12345", "me@mail.com\t", "Please remove line breaks and special characters"},
        {"12\xff" "45", "me@mail.com", "Please remove line breaks and special characters"},
        {std::string(SubmitInfoUI_UIView::AccountMaxLength + 1, '7'), "me@mail.com", "That text is too long"},
        {"12345", std::string(SubmitInfoUI_UIView::EmailMaxLength, 'm') + "@mail.com", "That text is too long"},
        // 50 characters, but 150 bytes: more than the server takes.
        {[] { std::string s; for (int i = 0; i < 50; ++i) s += "가"; return s; }(), "me@mail.com", "That text is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account + " / " + c.email);
        UIManager::Instance().OpenUI<SubmitInfoUI_UIView>();
        auto& form = *Main<Menu::GUI_SubmitInfoUI, SubmitInfoUI_UIView>().m_Submit;
        EXPECT_EQ(form.m_country->selectedIndex(), 0);
        // Set as a program would: the inputs' own limit stops typing and pasting earlier.
        form.m_AccountInput->SetText(c.account);
        form.m_EmailInput->SetText(c.email);
        Press(form.m_OkBtn);
        EXPECT_TRUE(Tipped(c.tip));
        EXPECT_TRUE(Showing<SubmitInfoUI_UIView>());
        UIManager::Instance().CloseUI<SubmitInfoUI_UIView>();
        // Tipped searches the toasts still in the list. Rows in a sequence share a text, so an old
        // toast left standing would let the next round pass without a new one.
        world.StepSeconds(2.5);  // the toasts fade
    }
    // The list gathers over the whole loop, so one request from any round fails here.
    EXPECT_TRUE(requests.empty());
}

TEST_F(CurrencyScreens, TheFormsInputsTakeTypedTextUpToTheirLimit)
{
    UIManager::Instance().OpenUI<SubmitInfoUI_UIView>();
    auto& form = *Main<Menu::GUI_SubmitInfoUI, SubmitInfoUI_UIView>().m_Submit;
    // The press gives this field the focus; the text pushed below names no field and goes to the
    // focused one.
    Press(form.m_AccountInput);
    world.input().PushText({engine::TextEvent::Kind::Text, "0812"});
    // Composition text is what an input method is still assembling. It must not enter the field's
    // value, which stays "0812" on the next frame.
    world.input().PushText({engine::TextEvent::Kind::Composition, "가"});
    world.StepFrames(1);
    EXPECT_EQ(form.m_AccountInput->text(), "0812");
    // Four characters are already in, so this text would exceed the limit by four. It is refused
    // whole and not cut to fit, which leaves room for the "34" after it.
    world.input().PushText({engine::TextEvent::Kind::Text, std::string(SubmitInfoUI_UIView::AccountMaxLength, '9')});
    world.input().PushText({engine::TextEvent::Kind::Text, "34"});
    world.StepFrames(1);
    EXPECT_EQ(form.m_AccountInput->text(), "081234");  // the long paste did not fit
    Press(form.m_EmailInput);
    world.input().PushText({engine::TextEvent::Kind::Text, "me@mail.com"});
    world.StepFrames(1);
    EXPECT_EQ(form.m_EmailInput->text(), "me@mail.com");
    // Typing after the focus moved must not reach the field that lost it.
    EXPECT_EQ(form.m_AccountInput->text(), "081234");
}

namespace {

// What one language must show for a balance of 2000 cents, together with its labels.
struct LanguageCase {
    const char* lang;
    const char* count;  // 2000 cents
    const char* symbol;
    // Page index of the country controller, which the wallet and the form must agree on.
    int country;
    const char* title;
    const char* ok;  // the confirm dialog's button
};

class CurrencyScreensByLanguage : public CurrencyScreens, public ::testing::WithParamInterface<LanguageCase> {
protected:
    // SetUp reads this for both the language override and the host, so each parameter starts the
    // whole game in its language.
    std::string Language() const override { return GetParam().lang; }
};

}  // namespace

TEST_P(CurrencyScreensByLanguage, TheWalletShowsTheBalanceInTheLanguagesCashFormAndTheFormItsVariant)
{
    const LanguageCase& c = GetParam();
    UserInfo::Usd = 2000;
    UIManager::Instance().OpenUI<CionBackUI_UIView>();
    auto& wallet = *Main<Menu::GUI_CionBackUI, CionBackUI_UIView>().m_Main;
    EXPECT_EQ(wallet.m_Count->text(), c.count);
    EXPECT_EQ(wallet.m_Label->text(), c.symbol);
    EXPECT_EQ(wallet.m_country->selectedIndex(), c.country);
    EXPECT_EQ(wallet.m_Title->text(), c.title);

    UIManager::Instance().OpenUI<SubmitInfoUI_UIView>();
    auto& form = *Main<Menu::GUI_SubmitInfoUI, SubmitInfoUI_UIView>().m_Submit;
    EXPECT_EQ(form.m_country->selectedIndex(), c.country);
    // The first list and the name input belong to page 2, the second list to page 4, and the
    // selection tile to both; the other pages show none of them.
    EXPECT_EQ(form.m_List1->InternalVisible(), c.country == 2);
    EXPECT_EQ(form.m_List2->InternalVisible(), c.country == 4);
    EXPECT_EQ(form.m_NameInput->InternalVisible(), c.country == 2);
    EXPECT_EQ(form.m_SeletTile->InternalVisible(), c.country == 2 || c.country == 4);
    if (c.country == 2) {
        // A Korean form without a name is refused before anything is sent.
        form.m_AccountInput->SetText("010-1234");
        form.m_EmailInput->SetText("me@mail.com");
        Press(form.m_OkBtn);
        EXPECT_TRUE(Tipped("이름을 입력해 주세요"));
        EXPECT_TRUE(requests.empty());
    }
}

// The dialog that tells of a failed or finished money request (and of a lost connection).
TEST_P(CurrencyScreensByLanguage, TheConfirmDialogsButtonSpeaksThePlayersLanguage)
{
    UIManager::Instance().OpenUI<ConfirmUI_UIView>(ConfirmUIData{nullptr, false, "big", "small"});
    world.StepSeconds(0.5);
    auto* dialog = dynamic_cast<Menu::GUI_ConfirmCom*>(UIManager::Instance().GetUI<ConfirmUI_UIView>()->MainCom()->GetChild("MainUI"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_OkBtn->GetChild("ThemeText")->text(), GetParam().ok);
    // The lines reach back to SetUp, so a missing key reported while the game was loading fails
    // the test too.
    for (const std::string& line : logLines)
        EXPECT_EQ(line.find("no localisation key"), std::string::npos) << line;
}

// The same 2000 cents give 20 dollars, 200000 rupiah, 2000 yen, 20000 won and 1500 roubles, that
// is 10000, 100, 1000 and 75 units to the dollar. The language code serves as the test name, which
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(FiveLanguages, CurrencyScreensByLanguage,
                         ::testing::Values(LanguageCase{"en_US", "20", "$", 0, "My Wallet", "OK"},
                                           LanguageCase{"in_ID", "200000", "Rp", 4, "Dompetku", "Oke"},
                                           LanguageCase{"ja_JP", "2000", "¥", 1, "ウォレット", "OK"},
                                           LanguageCase{"ko_KR", "20000", "₩", 2, "내 지갑", "확인"},
                                           LanguageCase{"ru_RU", "1500", "руб.", 3, "Мой кошелёк", "ОК"}),
                         [](const auto& info) { return std::string(info.param.lang); });

// The top bar's currency widget shows the picture of the currency it is in, cash or coins, and
// filling it leaves nothing in the error log (a cash player refreshes it on every money change).
TEST_F(CurrencyScreens, TheCurrencyWidgetShowsItsCurrencyPictureInEitherMode)
{
    // The widget is created straight from its package and put on the root, so no screen takes
    // part. The cast to a reference throws if the package yields anything but a component.
    auto& widget = dynamic_cast<uikit::GComponent&>(
        uikit::GRoot::Instance().AddChild(uikit::UIPackage::CreateObject("GameStage", "GoldCom")));
    auto* icon = dynamic_cast<uikit::GLoader*>(widget.GetChild("icon"));
    ASSERT_NE(icon, nullptr);
    struct Case {
        int32_t mode;
        const char* package;
        const char* picture;
    };
    // Cash, back to coins, and cash again: each fill sets the picture of its own currency.
    for (const Case& c : {Case{0, "Menu", "现金"}, Case{1, "GameStage", "CoinIcon"}, Case{0, "Menu", "现金"}}) {
        SCOPED_TRACE(c.mode);
        // Emptied for each fill, so a complaint in the log belongs to the mode named in the trace.
        logLines.clear();
        UIHelper::SetCoinCom(&widget, c.mode);
        world.StepSeconds(0.3);
        EXPECT_TRUE(icon->InternalVisible());
        // The two pictures lie in different packages, so going from one mode to the other has to
        // change the package part of the address as well.
        EXPECT_EQ(icon->url(), uikit::UIPackage::GetItemURL(c.package, c.picture));
        for (const std::string& line : logLines)
            EXPECT_EQ(line.find("no localisation key"), std::string::npos) << line;
    }
}
