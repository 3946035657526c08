// The tip view (toast): short messages above everything that fade on their own. Several can
// show at once, each on its own item; finished items are reused. Survives ClearAll.
#pragma once

#include <string>
#include <vector>

#include "engine/Handle.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_TipUI;
class GUI_TipItemCom;
}  // namespace Menu

class TipUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();

    // Takes the tip view if it is showing, else opens it; then shows the (localised) text.
    static void Tip(const std::string& text);

    void OnOpen(const std::any& data) override;
    void OnShown() override {}
    void OnHidden() override {}

    void Show(const std::string& text);
    // The items made so far and whether each is still in use (for tests).
    size_t ItemCount() const { return tipItems.size(); }
    size_t ItemsInUse() const;

    // A tip this wide (design units) or wider switches its item to the two-line mode.
    static constexpr float LongTipWidth = 750.0f;

private:
    struct Item {
        engine::Handle<uikit::GObject> com;
        bool inUse = false;
    };
    std::vector<Item> tipItems;
};
