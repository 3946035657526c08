/*
 * Offers one prop for coins or for an advert. OnOpen stores the prop id, and Fill derives from it
 * the shop item and the price that Buy uses, so Buy depends on Fill having run. OnShown and
 * OnHidden are a pair: the first takes the level's pause flag and listens for coin changes, the
 * second puts the flag back and stops listening. The advert's reward goes to the prop id and does
 * not need the offer to be still showing.
 */
#include "game/screens/menu/GetPropUI_UIView.h"

#include "game/config/ConfigManager.h"
#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"
#include "game/infra/Format.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/GameManager.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/screens/menu/ShopUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(GetPropUI_UIView, "Menu")

Menu::GUI_GetPropUI* GetPropUI_UIView::Com() const
{
    return dynamic_cast<Menu::GUI_GetPropUI*>(MainCom());
}

void GetPropUI_UIView::OnOpen(const std::any& data)
{
    // any_cast matches the type exactly and converts nothing, so an int64_t or a string counts as
    // no prop id.
    if (const auto* id = std::any_cast<int32_t>(&data))
        offeredPropId = *id;
    else
        Dbg::LogError("GetPropUI_UIView: opened without a prop id");
    auto* com = Com();
    if (!com || !com->m_MainUI)
        return;
    com->m_MainUI->m_CloseBtn->onClick.Set([this] { Close(); });
    com->m_MainUI->m_BuyBtn->onClick.Set([this] { Buy(); });
    com->m_MainUI->m_VideoBtn->onClick.Set([this] { Watch(); });
}

void GetPropUI_UIView::OnShown()
{
    // Without the guard, a second showing before a hide would save the true set below as the state
    // to return to, and the level would stay paused.
    if (!holdingPause) {  // given back on hiding, as the shop does
        resumePaused = GameManager::Instance().IsPause;
        holdingPause = true;
    }
    GameManager::Instance().IsPause = true;
    if (auto* com = Com())
        UIHelper::SetCoinCom(com->m_GoldCom, 1);
    moneyUpdate = Messenger::AddListener(MsgDefine::MoneyUpdate, Callback(*this, &GetPropUI_UIView::OnMoneyUpdate));
    Fill();
}

void GetPropUI_UIView::OnHidden()
{
    // resumePaused has a meaning only while the pause is held, so a hide without a showing leaves
    // the level's flag alone.
    if (holdingPause)
        GameManager::Instance().IsPause = resumePaused;
    holdingPause = false;
    moneyUpdate.Reset();
}

void GetPropUI_UIView::OnLanguage()
{
    // The description and the claims text are set as finished strings, so a language change has to
    // build them again.
    Fill();
}

void GetPropUI_UIView::OnMoneyUpdate()
{
    if (auto* com = Com())
        UIHelper::SetCoinCom(com->m_GoldCom, 1);
}

void GetPropUI_UIView::Fill()
{
    auto* com = Com();
    if (!com || !com->m_MainUI)
        return;
    auto* main = com->m_MainUI;
    UIExtension::SetLang(main->m_Title, "Menu");
    const auto& config = ConfigManager::Instance();
    if (const XlsxInfo::PropInfo* prop = config.propInfoDic().Find(offeredPropId)) {
        main->m_icon->SetURL(GetItemUrl(prop->icon));
        main->m_desc->SetText(GetLang(prop->desc));
    } else {
        Dbg::LogError("GetPropUI_UIView: prop " + std::to_string(offeredPropId) + " is not in the prop table");
    }
    // Cleared before the search, so a prop that no shop item sells ends with 0 and 0 and not with
    // the previous offer's item and price.
    shopItemId = 0;
    price = 0;
    // The first matching row in table order wins, even if a later row sells the prop for less.
    for (const XlsxInfo::ShopInfo& shop : config.shopInfoDic())
        if (shop.propId == offeredPropId) {
            shopItemId = shop.id;
            price = shop.price;
            break;
        }
    if (!shopItemId)
        Dbg::LogError("GetPropUI_UIView: no shop item sells prop " + std::to_string(offeredPropId));
    main->m_BuyBtn->m_Price->SetText(std::to_string(price));
    main->m_BuyBtn->SetGrayed(!shopItemId);
    main->m_BuyBtn->SetTouchable(shopItemId != 0);
    const int32_t left = PlayerDataManager::Instance().propInfo().FreeGetCount(offeredPropId);
    // The advert button is shared with the wheel and the backgrounds, so the offer brings its own text.
    main->m_VideoBtn->m_RestartText->SetText(
        fmtx::Format(GetLang(FreeClaimsKey), std::to_string(left), std::to_string(GameConfig::MaxGetPropCount)));
}

void GetPropUI_UIView::Buy()
{
    AnalysisController::TraceEvent("click_prop_250coin");
    // Without an item the price is 0, so the coin check below would let a player with no coins
    // through.
    if (!shopItemId)
        return;
    auto& pd = PlayerDataManager::Instance();
    // Coins equal to the price are enough: 250 coins buy at a price of 250, while 249 lead to the
    // shop. The offer stays open in that case, and a shop that already shows is not opened twice.
    if (pd.coinInfo().CoinsNum() < price) {
        if (!UIManager::Instance().GetShowingUI<ShopUI_UIView>())
            UIManager::Instance().OpenUI<ShopUI_UIView>();
        return;
    }
    pd.propInfo().BuyProp(shopItemId);
    Close();
}

void GetPropUI_UIView::Watch()
{
    AnalysisController::TraceEvent("click_prop_watch");
    // Checked before the advert, so nobody watches one that can give no prop.
    if (PlayerDataManager::Instance().propInfo().FreeGetCount(offeredPropId) <= 0) {
        TipUI_UIView::Tip(GetLang("次数不足!"));
        return;
    }
    // Copied by value, because the view may hold another prop id by the time the advert ends.
    const int32_t propId = offeredPropId;
    AdController::ShowRewardedAd(
        [propId] {
            TipUI_UIView::Tip(LanguageData::GetLocalization("奖励已发放"));
            PlayerDataManager::Instance().propInfo().GetFreeProp(propId);
            if (auto* offer = UIManager::Instance().GetShowingUI<GetPropUI_UIView>())
                offer->Close();
        },
        GetPropPlacement);
}
