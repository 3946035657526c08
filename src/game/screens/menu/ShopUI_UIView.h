// The coin shop: one card per shop item (the prop's picture, "x1", its price in coins) and free
// coins for a rewarded advert. The running level is paused while the shop shows.
#pragma once

#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_ShopUI;
}

class ShopUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    // The placement of the free-coin advert.
    static constexpr const char* GetCoinsPlacement = "_ShopGetCoins";

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void OnLanguage() override;

    // Refills the coin widget (after a purchase or an advert's coins).
    void RefreshGold();

private:
    Menu::GUI_ShopUI* Com() const;
    void FillList();
    void WatchForCoins();

    bool holdingPause = false;  // from showing to hiding
    bool resumePaused = false;  // the level's pause when the shop showed
};
