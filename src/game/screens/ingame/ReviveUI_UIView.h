// The revive offer after a lost level (time out or bomb): it pauses the level and counts 5.5 s
// of game time down on a filled ring; a watched rewarded advert revives the level, the end of
// the countdown settles it as lost. The countdown holds while a rewarded advert is on screen,
// as the phone's own pause under a full-screen advert would hold it. A view of UIManager.
// Main thread only.
#pragma once

#include "engine/Handle.h"
#include "game/level/GameSettlementEnum.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_ReviveCom;
}

class ReviveUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override {}
    void OnLanguage() override;
    void UpdateByFrame() override;

    float CountDown() const { return countDown; }
    bool Revived() const { return revived; }
    GameSettlementEnum SettlementType() const { return settlementType; }
    Menu::GUI_ReviveCom* Panel() const { return panel.Get(); }

private:
    void RefreshCountDown();
    void OnWatchRevive();

    engine::Handle<Menu::GUI_ReviveCom> panel;
    float countDown = 0;
    bool revived = false;
    GameSettlementEnum settlementType = GameSettlementEnum::Lose_TimeDown;
};
