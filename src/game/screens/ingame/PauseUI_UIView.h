// The pause screen over the stage (just above it, below every other screen): it pauses the
// level and offers continue (the level stays paused until the next tap on the board), restart
// (one energy, and the new level's clock runs at once), the backgrounds and home. A view of
// UIManager; its listener ends when it is hidden. Main thread only.
#pragma once

#include "engine/Delegate.h"
#include "engine/Handle.h"
#include "engine/Subscription.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_PauseCom;
}

class PauseUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void OnLanguage() override;
    void UpdateBySecond() override;

    Menu::GUI_PauseCom* Panel() const { return panel.Get(); }

private:
    void OnContinue();
    void OnRestart();
    void OnTheme();
    void OnHome();
    void RefreshCoins();

    engine::Handle<Menu::GUI_PauseCom> panel;
    engine::Subscription moneyListener;
};
