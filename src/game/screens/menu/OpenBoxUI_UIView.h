// The reward box after a won level: everything that is ready — the star box reached and the
// finished task awards — merged by prop with the coins last, paid once, or twice after a
// rewarded advert. A view of UIManager (created once, kept for the run); main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Routine.h"
#include "game/level/GameSettlementEnum.h"
#include "game/screens/menu/ScreenViews.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_OpenBoxUI;
}

class OpenBoxUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    // The box shakes open for this long before the gifts show.
    static constexpr float OpenSeconds = 1.2f;

    // What a box now holds: (prop id, count) in the order first met, and the coins.
    struct Offer {
        std::vector<std::pair<int32_t, int32_t>> props;
        int32_t coins = 0;
    };
    static Offer ReadyOffer();

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override { sparkle.Clear(); }
    void OnLanguage() override;

    void Take();
    void TakeDouble();

private:
    Menu::GUI_OpenBoxUI* Main() const;
    void FillOffer();
    static void Pay(bool doubled);
    engine::Routine EffectRoutine();

    GameSettlementEnum settlement = GameSettlementEnum::Win;
    menuscreens::ScreenEffect sparkle;
};
