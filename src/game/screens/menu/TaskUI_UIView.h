// The task screen: the two running task lines with their icon, text, progress and award.
// Awards are claimed on the box screen. A view of UIManager (created once, kept for the run);
// main thread only.
#pragma once

#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_TaskUICom;
}
class TaskUtil;

class TaskUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override {}
    void OnLanguage() override;

    // Shows one task line in an item.
    void FillItem(Menu::GUI_TaskUICom* item, const TaskUtil& line) const;
};
