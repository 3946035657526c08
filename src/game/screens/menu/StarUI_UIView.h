// The rating prompt, shown once: five stars; submitting five opens the store page, any other
// choice just closes. A view of UIManager (created once, kept for the run); main thread only.
#pragma once

#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_StarMainCom;
}

class StarUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    static constexpr const char* StorePage = "market://details?id=com.brantle.vossik";

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override {}
    void OnLanguage() override;

    void Refresh();
    void Submit();
    // The chosen star (0-based), -1 when none.
    int Selected() const;

private:
    Menu::GUI_StarMainCom* MainUI() const;
};
