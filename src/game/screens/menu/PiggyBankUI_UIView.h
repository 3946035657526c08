// The piggy bank: won levels fill it with coins; each rewarded advert gives one key, and once it
// holds 1000 coins the third key breaks it open by itself, paying everything into the coin
// balance. A view of UIManager (created once, kept for the run); main thread only.
#pragma once

#include "engine/Routine.h"
#include "game/screens/menu/ScreenViews.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_PiggyBankUI;
class GUI_PiggyBankMainCom;
}  // namespace Menu

class PiggyBankUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    // The bank opens this long after the third key, and shows its open state as long again.
    static constexpr float OpenDelay = 1.5f;

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override { gold.Clear(); }
    void OnLanguage() override;

    // Reads the bank's coins and keys and shows them; starts the opening when it is due.
    void Refresh();
    bool Opening() const { return opening; }

private:
    Menu::GUI_PiggyBankMainCom* MainUI() const;
    void OnKeyRewarded();
    engine::Routine OpenRoutine();

    bool opening = false;
    menuscreens::ScreenEffect gold;
};
