// The offer for a prop that has run out (opened with the prop id, an int32): buy one unit for
// the price of the first shop item that sells it, or take one of today's free claims for a
// rewarded advert. The level's pause flag is set while the offer shows.
#pragma once

#include <cstdint>

#include "engine/Subscription.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_GetPropUI;
}

class GetPropUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    static constexpr const char* GetPropPlacement = "_GetProp";
    // The video button's text: the free claims left today of the daily maximum.
    static constexpr const char* FreeClaimsKey = "免费领取 {0}/{1}";

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void OnLanguage() override;

    int32_t OfferedPropId() const { return offeredPropId; }
    int32_t ShopItemId() const { return shopItemId; }
    int32_t Price() const { return price; }

private:
    Menu::GUI_GetPropUI* Com() const;
    void Fill();
    void Buy();
    void Watch();
    void OnMoneyUpdate();

    int32_t offeredPropId = 0;
    int32_t shopItemId = 0;  // 0: no shop item sells the prop
    int32_t price = 0;
    engine::Subscription moneyUpdate;  // while showing
    bool holdingPause = false;         // from showing to hiding
    bool resumePaused = false;         // the level's pause when the offer showed
};
