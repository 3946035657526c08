// The main menu: the play button with the player's level (spends one energy through the
// server, flies the energy icon, then opens the stage on the player's level), the shop,
// settings, task, gift and lottery buttons with their red dots, and the coin/cash and energy
// widgets. Cached, so it survives ClearAll. A view of UIManager (created once, kept for the
// run); its listeners end when it is hidden. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Subscription.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_MainMenu;
}

class MainMenu_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void UpdateBySecond() override;
    void OnLanguage() override;

    // The play button's click: the "coming soon" tip past the last level, else the energy,
    // its flight and the stage.
    void OnPlay();
    void RefreshRedDots();
    void RefreshCoins();
    void RefreshLotteryDot();

private:
    Menu::GUI_MainMenu* Com() const;
    template <class T>
    static void Open();
    void StartLevel();

    std::vector<engine::Subscription> listeners;
};
