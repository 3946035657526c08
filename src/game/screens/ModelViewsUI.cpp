/*
 * Turns each model request into a call on UIManager, typed by the view class to open, close or
 * query. Most are a single OpenUI or CloseUI, with the request's argument passed along as the
 * view's data; the guide requests instead fetch the guide view and call a method on it. The class
 * keeps no state, so what is showing is asked of UIManager on each call. One static instance
 * serves the whole run, and InstallModelViews hands its address to ModelViews.
 */
#include "game/screens/ModelViewsUI.h"

#include <any>

#include "game/core/ConfirmUIData.h"
#include "game/level/GameSettlementEnum.h"
#include "game/playerdata/GetThemeUIInfo.h"
#include "game/screens/ingame/PauseUI_UIView.h"
#include "game/screens/ingame/PlayerGuideUI_UIView.h"
#include "game/screens/ingame/ReviveUI_UIView.h"
#include "game/screens/ingame/SettlementUI_UIView.h"
#include "game/screens/menu/CionBackUI_UIView.h"
#include "game/screens/menu/ConfirmUI_UIView.h"
#include "game/screens/menu/GetFrequencyUI_UIView.h"
#include "game/screens/menu/GetPropUI_UIView.h"
#include "game/screens/menu/GetThemeUI_UIView.h"
#include "game/screens/menu/LotteryUI_UIView.h"
#include "game/screens/menu/ShopUI_UIView.h"
#include "game/screens/menu/StarUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/screens/menu/WaitUI_UIView.h"
#include "game/ui/UIManager.h"

namespace {

// Every request opens its screen by type.
class Screens final : public ModelViews {
    static UIManager& UI() { return UIManager::Instance(); }

public:
    void OpenReviveOffer(GameSettlementEnum reason) override { UI().OpenUI<ReviveUI_UIView>(reason); }
    void OpenSettlement(GameSettlementEnum result) override { UI().OpenUI<SettlementUI_UIView>(result); }
    void OpenPause() override { UI().OpenUI<PauseUI_UIView>(); }

    void OpenPropOffer(int32_t propId) override { UI().OpenUI<GetPropUI_UIView>(propId); }
    bool IsPropOfferShowing() const override { return UI().GetShowingUI<GetPropUI_UIView>() != nullptr; }
    void OpenEnergyScreen() override { UI().OpenUI<GetFrequencyUI_UIView>(); }
    void OpenShop() override
    {
        // A request made while the shop already shows is dropped, so the open screen is left as it
        // is.
        if (!UI().GetShowingUI<ShopUI_UIView>())
            UI().OpenUI<ShopUI_UIView>();
    }
    void OpenWallet() override
    {
        if (!UI().GetShowingUI<CionBackUI_UIView>())
            UI().OpenUI<CionBackUI_UIView>();
    }
    void OpenLottery() override { UI().OpenUI<LotteryUI_UIView>(); }

    void OpenRatingPrompt() override { UI().OpenUI<StarUI_UIView>(); }
    void OpenBackgroundScreen(int32_t id, bool isNew) override
    {
        // The id and the flag travel as one GetThemeUIInfo, since a view is opened with a single
        // data value.
        UI().OpenUI<GetThemeUI_UIView>(GetThemeUIInfo{id, isNew});
    }

    void OpenWait() override { UI().OpenUI<WaitUI_UIView>(); }
    void CloseWait() override { UI().CloseUI<WaitUI_UIView>(); }
    void OpenConfirm(const ConfirmUIData& data) override { UI().OpenUI<ConfirmUI_UIView>(data); }
    void ShowTip(const std::string& text) override { TipUI_UIView::Tip(text); }

    // The guide screen if it shows, else opened with no data.
    static PlayerGuideUI_UIView* Guide()
    {
        // Reusing the showing view lets one guide switch between its modes across requests, such
        // as a move guide followed by an error guide, without being reopened.
        if (auto* v = UI().GetShowingUI<PlayerGuideUI_UIView>())
            return v;
        return UI().OpenUI<PlayerGuideUI_UIView>();
    }
    void OpenGuideMask() override
    {
        // Guide() can yield null when no view could be had; the request is then dropped, here and
        // in the four guide requests below.
        if (auto* g = Guide())
            g->OpenMask();
    }
    void ShowMoveGuide(int32_t id1, int32_t id2) override
    {
        if (auto* g = Guide())
            g->ShowMoveGuide(id1, id2);
    }
    void ShowErrorGuide(int32_t step) override
    {
        if (auto* g = Guide())
            g->ShowErrorGuide(step);
    }
    void ShowTileInfoGuide(TileTypeEnum tileType) override
    {
        if (auto* g = Guide())
            g->ShowTileInfoGuide(tileType);
    }
    void ShowPropGuide(int32_t propId) override
    {
        if (auto* g = Guide())
            g->ShowPropGuide(propId);
    }
    void CloseGuide() override { UI().CloseUI<PlayerGuideUI_UIView>(); }
    bool IsGuideShowing() const override { return UI().IsShowing<PlayerGuideUI_UIView>(); }
};

}  // namespace

namespace screens {

ModelViews& UIModelViews()
{
    // Built on the first call and kept until the program ends, so the pointer given to Install
    // stays valid.
    static Screens screens;
    return screens;
}

void InstallModelViews() { ModelViews::Install(&UIModelViews()); }

}  // namespace screens
