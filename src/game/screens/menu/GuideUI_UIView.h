// The help screen, opened from the settings: every prop on the first page and the game's rules
// (the guide pages of the table) on the four after it, turned with the page buttons (0 .. 4).
// A view of UIManager; main thread only.
#pragma once

#include "engine/Handle.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_GuideCom;
}

class GuideUI_UIView : public BaseUIView {
public:
    static constexpr int PageCount = 5;
    // Rules shown side by side on each page after the first.
    static constexpr int RulesPerPage = 2;

    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override {}
    void OnLanguage() override;

    Menu::GUI_GuideCom* GuideUI() const { return guideUI.Get(); }
    int Page() const;
    // Turns straight to a page (clamped to 0 .. 4), as the page buttons would.
    void ShowPageAt(int page);

private:
    void TurnPage(int by);
    void ShowPage();

    engine::Handle<Menu::GUI_GuideCom> guideUI;
};
