// The game-stage view: wires the top and bottom bars' buttons and the event-bus listeners,
// keeps the coin widget, the prop buttons, the background, the tutorial mode and the lottery
// dot up to date, and hands the board to GameViewManager. A view of UIManager (created once,
// kept for the run); its listeners end when it is hidden. Main thread only.
#pragma once

#include <vector>

#include "engine/Subscription.h"
#include "engine/Handle.h"
#include "game/ui/BaseUIView.h"

namespace GameStage {
class GUI_GameStage;
class GUI_StageTopCom;
class GUI_StageBottomCom;
class GUI_TileCom;
class GUI_BottomBtn;
}  // namespace GameStage

class GameStage_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void UpdateByFrame() override;

    void OnConisChange();
    void OnLotteryRed();
    void RefreshPropButtons();
    void RefreshBackground();
    void RefreshGuideMode();

    GameStage::GUI_GameStage* GameStageCom() const { return gameStageCom.Get(); }

private:
    void RefreshPropButton(GameStage::GUI_BottomBtn& button, int32_t id);
    // True while a screen above the stage shows its own coin, cash or energy widgets.
    bool CurrencyScreenAbove() const;
    void OnWash();
    void OnMagic();
    void OnTheme();
    void OnTip();
    engine::Routine ShowBannerRoutine();

    engine::Handle<GameStage::GUI_GameStage> gameStageCom;
    engine::Handle<GameStage::GUI_StageTopCom> topCom;
    engine::Handle<GameStage::GUI_StageBottomCom> bottomCom;
    engine::Handle<GameStage::GUI_TileCom> tileCom;
    // The bus listeners of the showing view (from shown to hidden).
    std::vector<engine::Subscription> listeners;
    engine::RoutineHandle bannerRoutine;
};
