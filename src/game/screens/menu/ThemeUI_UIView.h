// The background list: the 20 game backgrounds as previews, locked ones covered. Tapping an
// unlocked one uses it; a locked one opens its detail screen. The selection follows
// "OnThemeChange" while the list shows. A view of UIManager (created once, kept for the run);
// main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Subscription.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_ThemeMain;
}

class ThemeUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    static constexpr int32_t BackgroundCount = 20;

    ~ThemeUI_UIView() override;
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void OnLanguage() override;

    void Rebuild();
    // A tap on list item index (background index + 1).
    void Select(int index);
    // The list's selected index, -1 when none.
    int SelectedIndex() const;

private:
    Menu::GUI_ThemeMain* MainUI() const;
    void StopListening();

    std::vector<int32_t> unlocked;
    engine::Subscription themeListener;
};
