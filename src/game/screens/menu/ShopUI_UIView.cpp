/*
 * Sells props for coins and gives coins for a rewarded advert. OnShown rebuilds the list from the
 * shop table and pauses the game, and OnHidden puts back the pause state found before. Purchases
 * and rewards go to the player data, after which RefreshGold redraws the balance.
 */
#include "game/screens/menu/ShopUI_UIView.h"

#include "game/config/ConfigManager.h"
#include "game/core/GameConfig.h"
#include "game/level/GameManager.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(ShopUI_UIView, "Menu")

Menu::GUI_ShopUI* ShopUI_UIView::Com() const
{
    return dynamic_cast<Menu::GUI_ShopUI*>(MainCom());
}

void ShopUI_UIView::OnOpen(const std::any&)
{
    auto* com = Com();
    if (!com || !com->m_Main)
        return;
    com->m_Main->m_CloseBtn->onClick.Set([this] { Close(); });
    com->m_Main->m_CoinCom->m_BuyBtn->onClick.Set([this] { WatchForCoins(); });
}

void ShopUI_UIView::OnShown()
{
    AnalysisController::TraceEvent("click_shop");
    FillList();
    // Closing gives the level back the pause it had: a shop opened over the prop offer, or
    // before the level's first tap, must not start the countdown behind them.
    if (!holdingPause) {
        // Stored only on the first OnShown of a pair: a repeated one would read the shop's own
        // pause as true and leave the level paused after closing.
        resumePaused = GameManager::Instance().IsPause;
        holdingPause = true;
    }
    GameManager::Instance().PauseSwitch(true);
    RefreshGold();
}

void ShopUI_UIView::OnHidden()
{
    // A level that was running has resumePaused false and goes on; one already paused stays
    // paused. Without a held pause the game's state is not touched.
    if (holdingPause)
        GameManager::Instance().PauseSwitch(resumePaused);
    holdingPause = false;
}

void ShopUI_UIView::OnLanguage()
{
    auto* com = Com();
    if (!com || !com->m_Main)
        return;
    UIExtension::SetLang(com->m_Main->m_Title, "Menu");
    UIExtension::SetLang(com->m_Main->m_CoinCom->m_BuyBtn->m_RestartText, "Menu");
}

void ShopUI_UIView::RefreshGold()
{
    if (auto* com = Com())
        UIHelper::SetCoinCom(com->m_GoldCom, 1);
}

void ShopUI_UIView::FillList()
{
    auto* com = Com();
    if (!com || !com->m_Main)
        return;
    uikit::GList* list = com->m_Main->m_ShopList;
    list->RemoveChildrenToPool();
    const auto& config = ConfigManager::Instance();
    for (const XlsxInfo::ShopInfo& shop : config.shopInfoDic()) {
        auto* item = dynamic_cast<Menu::GUI_ShopCom*>(&list->AddItemFromPool(Menu::GUI_ShopCom::URL));
        if (!item)
            continue;
        item->m_Num->SetText("x1");
        const XlsxInfo::PropInfo* prop = config.propInfoDic().Find(shop.propId);
        // A row whose prop is not in the config still gets its entry, only with an empty icon URL.
        item->m_icon->SetURL(prop ? GetItemUrl(prop->icon) : std::string());
        item->m_BuyBtn->m_Price->SetText(std::to_string(shop.price));
        // Copying the id lets the click handler hold a plain number instead of a reference to the
        // table row.
        const int32_t shopId = shop.id;
        // Bound anew on each fill, because an item from the pool may have served another row
        // before.
        item->m_BuyBtn->onClick.Set([this, shopId] {
            AnalysisController::TraceEvent("click_shop_250buy");
            // The price is not checked here: BuyProp receives only the row id, and the balance is
            // redrawn whatever the outcome.
            PlayerDataManager::Instance().propInfo().BuyProp(shopId);
            RefreshGold();
        });
    }
    com->m_Main->m_CoinCom->m_Num->SetText("+" + std::to_string(GameConfig::VideoGetCoins));
}

void ShopUI_UIView::WatchForCoins()
{
    AnalysisController::TraceEvent("click_coin_free");
    // The advert outlives nothing here: the reward finds the shop again by type.
    AdController::ShowRewardedAd(
        [] {
            TipUI_UIView::Tip(LanguageData::GetLocalization("奖励已发放"));
            PlayerDataManager::Instance().coinInfo().OnGetCoins(GameConfig::VideoGetCoins);
            // The coins are credited before this lookup, so a shop closed in the meantime loses
            // only the redraw.
            if (auto* shop = UIManager::Instance().GetShowingUI<ShopUI_UIView>())
                shop->RefreshGold();
        },
        GetCoinsPlacement);
    // Runs as soon as ShowRewardedAd returns; a reward that arrives later is shown by the
    // callback's own refresh.
    RefreshGold();
}
