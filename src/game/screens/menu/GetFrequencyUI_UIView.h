// The energy screen: energy for a rewarded advert, granted by the server, while the day's free
// claims last. After the server's answer two energy icons fly from the panel onto the energy
// widget and count it up to the server's new value.
#pragma once

#include <cstdint>

#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_GetFrequencyUI;
}

class GetFrequencyUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    static constexpr const char* GetStrengthPlacement = "_GetStrength";
    // The daily maximum of advert claims shown beside the claims left (the server keeps the real one).
    static constexpr const char* MaxDailyClaimsText = "20";
    // The size of a flying icon where it starts (on the panel's icon).
    static constexpr float FlyWidth = 271, FlyHeight = 403;

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override {}
    void OnLanguage() override;
    void UpdateBySecond() override;

    // The free claims state and the video button's text.
    void Refresh();
    bool Flying() const { return flying; }

private:
    Menu::GUI_GetFrequencyUI* Com() const;
    void Watch();
    engine::Routine FlyRoutine();
    void FlyIcon(int index, int32_t offset);

    bool flying = false;
};
