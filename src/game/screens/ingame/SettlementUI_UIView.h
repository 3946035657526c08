// The settlement screen that ends a level, over the still-open stage: a win shows the level,
// its stars and the cash-back state, then runs the reward sequence (stars into the box panel,
// the box, piggy-bank and background screens one after another, the rating prompt) with the
// buttons locked; a loss shows why and offers a revive by rewarded advert. Every way out closes
// it, so its component is made fresh for each level end. A view of UIManager; its routine and
// listener end when it is hidden. Main thread only.
#pragma once

#include <cstdint>

#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Subscription.h"
#include "game/level/GameSettlementEnum.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_SettlementUIMain;
class GUI_TaskProgressCom;
class GUI_ProgressCom;
}  // namespace Menu

class SettlementUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void UpdateBySecond() override;
    void OnLanguage() override;

    // The reward sequence runs: the four buttons do not react while it is true.
    bool OnSettlementAni() const { return onSettlementAni; }
    void SetOnSettlementAni(bool running);

    GameSettlementEnum SettlementType() const { return settlementType; }
    int32_t StarCount() const { return starCount; }
    bool BoxToOpen() const { return boxToOpen; }
    Menu::GUI_SettlementUIMain* MainPanel() const { return mainPanel.Get(); }

    // The stars that fly into the box panel travel this many design units a second.
    static constexpr float StarFlySpeed = 1300.0f;

private:
    void LoadCashEffect();
    void ShowWin();
    void ShowLose();
    engine::Routine SettleRoutine();
    // The panels; ani tweens the bar over 0.2 s, otherwise it is set at once.
    void ShowBoxProgress(bool ani);
    void ShowPiggyProgress(bool ani);
    void ShowTaskProgress(bool ani);
    // Sends the earned stars from the main panel into the box panel; the longest flight time.
    float FlyStarEffects();
    void RefreshCoins();

    void OnHome();
    void NextLevel();
    void OnReplay();
    void OnRevive();

    GameSettlementEnum settlementType = GameSettlementEnum::Win;
    engine::Handle<Menu::GUI_SettlementUIMain> mainPanel;
    engine::Handle<Menu::GUI_TaskProgressCom> taskCom;
    int32_t starCount = 0;
    bool boxToOpen = false;
    bool onSettlementAni = false;
    engine::RoutineHandle settleRoutine;
    engine::Handle<engine::GameObject> cashEffect;  // the cash rain, gone with the screen
    engine::Subscription moneyListener;
};
