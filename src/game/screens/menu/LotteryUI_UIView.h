// The lucky wheel: eight prize slots from the lottery table, one try per rewarded advert. The
// server has already chosen the next prize slot; after it confirms the claim the wheel spins
// five seconds onto that slot, lights it and flies the prize to its balance widget. A view of
// UIManager (created once, kept for the run); main thread only.
#pragma once

#include <vector>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_LotteryUI;
class GUI_DrawItemCom;
}  // namespace Menu

class LotteryUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    // The wheel's rotation at rest on slot (1 to 8) after a spin: five turns plus 45, less the slot.
    static constexpr float SpinTurns = 1845.0f;
    static constexpr float SlotDegrees = 45.0f;
    static constexpr float SpinSeconds = 5.0f;

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void UpdateBySecond() override;
    void OnLanguage() override;

    // The close button: closes only while no spin runs.
    void CloseRequest();
    // The watch button: a try for a rewarded advert, or the "no tries" tip.
    void Try();

    bool Idle() const { return idle; }
    int TargetSlot() const { return targetSlot; }
    // The highlighted slot (0-based), -1 when none.
    int Highlighted() const;

private:
    Menu::GUI_LotteryUI* Main() const;
    void FillWheel();
    void Highlight(int index);
    void SetIdle(bool flag);
    void OnRewarded();
    void FlyPrize();
    engine::Routine SpinRoutine();

    std::vector<engine::Handle<uikit::GComponent>> slots;
    int targetSlot = -1;
    bool idle = true;
    engine::RoutineHandle spin;
};
