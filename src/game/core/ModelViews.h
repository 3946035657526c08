// The one seam through which the models (board, level, player data, net, platform) open
// screens, tips and dialogs. The models call ModelViews::Get(); the UI layer implements the
// interface and installs its implementation at start-up (screens/ModelViewsUI.h). With none
// installed (rules tests, the level lab, tools) every request does nothing. This header
// includes no view header. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/Seam.h"

enum class GameSettlementEnum : int;  // game/level/GameSettlementEnum.h
struct ConfirmUIData;                 // game/core/ConfirmUIData.h
enum class TileTypeEnum : int;        // game/board/TileTypeEnum.h

class ModelViews : public Seam<ModelViews> {
public:
    virtual ~ModelViews() = default;

    // --- the level ---
    // The revive offer (ReviveUI_UIView) after a lost level, with how it was lost.
    virtual void OpenReviveOffer(GameSettlementEnum /*reason*/) {}
    // The settlement screen (SettlementUI_UIView) with the level's result.
    virtual void OpenSettlement(GameSettlementEnum /*result*/) {}
    // The pause screen (PauseUI_UIView).
    virtual void OpenPause() {}

    // --- the tutorial's guide screen (PlayerGuideUI_UIView); each Show opens it when needed ---
    // The mask alone, while a guide waits to appear.
    virtual void OpenGuideMask() {}
    // The hand moving from tile id1 to tile id2 (ids of the board's tiles).
    virtual void ShowMoveGuide(int32_t /*id1*/, int32_t /*id2*/) {}
    // Why the tutorial's failed pair does not link; step is the tutorial step after it.
    virtual void ShowErrorGuide(int32_t /*step*/) {}
    // The bomb's or the hammer's explanation over a live copy of that tile.
    virtual void ShowTileInfoGuide(TileTypeEnum /*tileType*/) {}
    // One prop presented on a copy of the prop bar.
    virtual void ShowPropGuide(int32_t /*propId*/) {}
    virtual void CloseGuide() {}
    virtual bool IsGuideShowing() const { return false; }

    // --- props, energy, currencies ---
    // The offer for a prop that has run out (GetPropUI_UIView, with the prop id).
    virtual void OpenPropOffer(int32_t /*propId*/) {}
    virtual bool IsPropOfferShowing() const { return false; }
    // The energy screen (GetFrequencyUI_UIView).
    virtual void OpenEnergyScreen() {}
    // The shop (ShopUI_UIView), unless it is showing.
    virtual void OpenShop() {}
    // The wallet (CionBackUI_UIView), unless it is showing.
    virtual void OpenWallet() {}
    // The lottery wheel (LotteryUI_UIView).
    virtual void OpenLottery() {}

    // --- meta ---
    // The rating prompt (StarUI_UIView).
    virtual void OpenRatingPrompt() {}
    // The background detail (GetThemeUI_UIView) for background id, isNew right after an unlock.
    virtual void OpenBackgroundScreen(int32_t /*id*/, bool /*isNew*/) {}

    // --- waits, dialogs, tips ---
    // The blocking wait view (WaitUI_UIView) while a server call is in flight, and its end.
    virtual void OpenWait() {}
    virtual void CloseWait() {}
    // The one-button confirm dialog (ConfirmUI_UIView).
    virtual void OpenConfirm(const ConfirmUIData& /*data*/) {}
    // A short message that fades on its own (TipUI_UIView), already localised.
    virtual void ShowTip(const std::string& /*text*/) {}
};
