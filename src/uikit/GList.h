// A list: items made from an item resource, laid out in a column, a row or a grid with line
// and column counts and gaps, with an item pool (items returned to it are kept and reused),
// single or multiple selection and an item-click event. autoResizeItem scales every item
// uniformly to its cell, so a designed item keeps its look at any cell size.
#pragma once

#include <functional>
#include <map>

#include "uikit/GComponent.h"

namespace uikit {

enum class ListLayout : int { SingleColumn = 0, SingleRow = 1, FlowHorizontal = 2, FlowVertical = 3 };
enum class ListSelectionMode : int { Single = 0, Multiple = 1, None = 2 };

class GList : public GComponent {
public:
    ObjectKind Kind() const override { return ObjectKind::List; }
    std::string defaultItem;  // item URL
    ListLayout layout() const { return listLayout; }
    void SetLayout(ListLayout l);
    int lineCount() const { return lines; }
    void SetLineCount(int n);
    int columnCount() const { return columns; }
    void SetColumnCount(int n);
    int lineGap() const { return gapLine; }
    void SetLineGap(int g);
    int columnGap() const { return gapColumn; }
    void SetColumnGap(int g);
    bool autoResizeItem = false;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    ListSelectionMode selectionMode = ListSelectionMode::Single;

    // --- pool ---
    std::unique_ptr<GObject> GetFromPool(const std::string& url = {});
    void ReturnToPool(std::unique_ptr<GObject> obj);
    GObject& AddItemFromPool(const std::string& url = {});
    void RemoveChildToPool(GObject& child);
    void RemoveChildToPoolAt(int index);
    void RemoveChildrenToPool(int begin = 0, int end = -1);
    size_t poolSize() const;

    // Sets the number of items (from the pool), calling itemRenderer for each.
    int numItems() const { return numChildren(); }
    void SetNumItems(int n);
    std::function<void(int index, GObject& item)> itemRenderer;

    // --- selection ---
    int selectedIndex() const;
    void SetSelectedIndex(int index);
    std::vector<int> GetSelection() const;
    void AddSelection(int index, bool scrollItToView = false);
    void RemoveSelection(int index);
    void ClearSelection();
    void SelectAll();

    // context.data is the clicked item.
    EventListener onClickItem;

    void ResizeToFit(int itemCount = -1);
    void EnsureLayout() const override;
    void SetBoundsChangedFlag() { layoutDirty = true; }

    void SetupBeforeAdd(const ObjectDesc& desc) override;
    void OnClicked(EventContext& context) override;
    void DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const override;
    const PackageItem* ownerItem = nullptr;  // the component that declares this list

protected:
    void HandleSizeChanged() override;
    void OnChildrenChanged() override { layoutDirty = true; }

private:
    void DoLayout();
    void SetItemSelected(GObject& item, bool sel);
    bool IsItemSelected(const GObject& item) const;
    ListLayout listLayout = ListLayout::SingleColumn;
    int lines = 0, columns = 0, gapLine = 0, gapColumn = 0;
    int lastSelected = -1;
    mutable bool layoutDirty = true;
    std::map<std::string, std::vector<std::unique_ptr<GObject>>> pool;
    std::vector<const GObject*> selectedItems;  // for items that are not buttons
};

}  // namespace uikit
