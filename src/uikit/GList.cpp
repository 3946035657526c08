/*
 * Fills a component with pooled items, places them in a column, row or flow, and tracks which are
 * selected. Setters, size changes and child changes just raise layoutDirty; EnsureLayout runs
 * DoLayout when positions are needed, such as before drawing, in ResizeToFit, or when a descendant
 * converts coordinates to the root. Items leave through ReturnToPool, which files them by resource
 * URL, and GetFromPool hands them out again under that key. Selection lives in the button itself
 * for GButton items and in selectedItems for others, so the selection methods go through
 * IsItemSelected and SetItemSelected.
 */
#include "uikit/GList.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "uikit/GButton.h"
#include "uikit/GRoot.h"
#include "uikit/UIPackage.h"

namespace uikit {

void GList::SetLayout(ListLayout l)
{
    listLayout = l;
    layoutDirty = true;
}

void GList::SetLineCount(int n)
{
    lines = n;
    layoutDirty = true;
}

void GList::SetColumnCount(int n)
{
    columns = n;
    layoutDirty = true;
}

void GList::SetLineGap(int g)
{
    gapLine = g;
    layoutDirty = true;
}

void GList::SetColumnGap(int g)
{
    gapColumn = g;
    layoutDirty = true;
}

// Takes the most recently returned object for the URL, or creates one if the bucket is empty. The
// caller owns the result, which is not yet a child of the list.
std::unique_ptr<GObject> GList::GetFromPool(const std::string& url)
{
    std::string key = url.empty() ? defaultItem : url;
    auto& bucket = pool[key];
    if (!bucket.empty()) {
        auto obj = std::move(bucket.back());
        bucket.pop_back();
        return obj;
    }
    auto obj = UIPackage::CreateObjectFromURL(key);
    if (!obj) {
        engine::Log::Error("uikit: list " + name + " cannot create its item " + key);
        // An empty component stands in for an item that cannot be created, so callers may
        // dereference the result and SetNumItems still reaches its count.
        obj = std::make_unique<GComponent>();
    }
    return obj;
}

// Takes ownership. A null pointer is ignored, and a disposed object is not kept for reuse.
void GList::ReturnToPool(std::unique_ptr<GObject> obj)
{
    if (!obj || obj->isDisposed())
        return;
    // Scale and selection are undone because layout and clicks change them. Text, icon and other
    // properties stay as they were, so whoever reuses the item must set what it shows.
    obj->SetScale(1, 1);
    if (auto* b = dynamic_cast<GButton*>(obj.get()))
        b->SetSelected(false);
    // selectedItems holds raw pointers, so the entry has to go before the object waits in the
    // pool; otherwise it would come back already selected.
    std::erase(selectedItems, obj.get());
    std::string key = obj->resourceURL();
    pool[key].push_back(std::move(obj));
}

GObject& GList::AddItemFromPool(const std::string& url)
{
    auto obj = GetFromPool(url);
    GObject& ref = AddChild(std::move(obj));
    // The item may have been hidden during its previous use.
    ref.SetVisible(true);
    return ref;
}

void GList::RemoveChildToPool(GObject& child)
{
    ReturnToPool(RemoveChild(child));
}

void GList::RemoveChildToPoolAt(int index)
{
    ReturnToPool(RemoveChildAt(index));
}

// Pools the children from begin up to but not including end; a negative or too large end means the
// child count. With five children, begin 1 and end -1, children 4, 3, 2 and 1 go and child 0
// stays.
void GList::RemoveChildrenToPool(int begin, int end)
{
    if (end < 0 || end > numChildren())
        end = numChildren();
    // Going backwards keeps the remaining indices valid while children are removed.
    for (int i = end - 1; i >= begin; --i)
        RemoveChildToPoolAt(i);
    lastSelected = -1;
}

size_t GList::poolSize() const
{
    size_t n = 0;
    for (auto& [k, v] : pool)
        n += v.size();
    return n;
}

// Trims or extends at the tail, so items that stay keep their objects. Going from 5 to 3 pools
// indices 4 and 3, then renders 0 to 2.
void GList::SetNumItems(int n)
{
    while (numChildren() > n)
        RemoveChildToPoolAt(numChildren() - 1);
    while (numChildren() < n)
        AddItemFromPool();
    // The renderer runs for kept items as well as added ones, so calling this with an unchanged
    // count refreshes the whole list.
    if (itemRenderer)
        for (int i = 0; i < n; ++i)
            itemRenderer(i, *children[i]);
}

bool GList::IsItemSelected(const GObject& item) const
{
    if (auto* b = dynamic_cast<const GButton*>(&item))
        return b->selected();
    return std::find(selectedItems.begin(), selectedItems.end(), &item) != selectedItems.end();
}

void GList::SetItemSelected(GObject& item, bool sel)
{
    if (auto* b = dynamic_cast<GButton*>(&item)) {
        b->SetSelected(sel);
        return;
    }
    // Erasing first keeps an item from being listed twice when it is selected again.
    std::erase(selectedItems, &item);
    if (sel)
        selectedItems.push_back(&item);
}

int GList::selectedIndex() const
{
    for (int i = 0; i < numChildren(); ++i)
        if (IsItemSelected(*children[i]))
            return i;
    return -1;
}

// An index out of range, such as -1, clears the selection.
void GList::SetSelectedIndex(int index)
{
    if (index < 0 || index >= numChildren()) {
        ClearSelection();
        return;
    }
    AddSelection(index);
}

std::vector<int> GList::GetSelection() const
{
    std::vector<int> out;
    for (int i = 0; i < numChildren(); ++i)
        if (IsItemSelected(*children[i]))
            out.push_back(i);
    return out;
}

void GList::AddSelection(int index, bool)
{
    if (selectionMode == ListSelectionMode::None || index < 0 || index >= numChildren())
        return;
    // Goes through the children instead of relying on a remembered index, because a button can
    // also change its own selected state.
    if (selectionMode == ListSelectionMode::Single)
        for (int i = 0; i < numChildren(); ++i)
            if (i != index)
                SetItemSelected(*children[i], false);
    SetItemSelected(*children[index], true);
    lastSelected = index;
}

void GList::RemoveSelection(int index)
{
    if (index >= 0 && index < numChildren())
        SetItemSelected(*children[index], false);
}

void GList::ClearSelection()
{
    for (auto& c : children)
        SetItemSelected(*c, false);
    // Also drops entries for items that left the list without passing through the pool.
    selectedItems.clear();
}

void GList::SelectAll()
{
    for (int i = 0; i < numChildren(); ++i)
        SetItemSelected(*children[i], true);
}

void GList::OnClicked(EventContext& context)
{
    // The item is the child of this list on the way from the touched object up.
    GObject* item = nullptr;
    // The touched object may lie deep inside an item: for a picture in a button in this list, the
    // climb stops at the button. A click on the list's own empty area finds no item and raises no
    // event.
    for (GObject* o = context.initiator; o; o = o->coordParent())
        if (o->coordParent() == this) {
            item = o;
            break;
        }
    if (!item)
        return;
    int index = GetChildIndex(*item);
    if (selectionMode == ListSelectionMode::Single) {
        AddSelection(index);
    } else if (selectionMode == ListSelectionMode::Multiple) {
        SetItemSelected(*item, !IsItemSelected(*item));
    }
    // Listeners get a fresh context with the list as sender. It is sent after the selection has
    // changed, so they read the new state, and it is sent in None mode too.
    EventContext c;
    c.sender = this;
    c.initiator = context.initiator;
    c.data = item;
    c.position = context.position;
    onClickItem.Call(c);
}

void GList::HandleSizeChanged()
{
    GComponent::HandleSizeChanged();
    layoutDirty = true;
}

void GList::EnsureLayout() const
{
    if (layoutDirty)
        const_cast<GList*>(this)->DoLayout();
}

void GList::DoLayout()
{
    // Cleared before any item moves: a position listener that asks for root coordinates calls
    // EnsureLayout again and must not start a second layout.
    layoutDirty = false;
    const int n = numChildren();
    if (n == 0)
        return;
    // Cell size: from the counts when items are fitted, else each item's own size.
    float cellW = 0, cellH = 0;
    if (autoResizeItem) {
        int cols = columns > 0 ? columns : (listLayout == ListLayout::SingleRow ? n : 1);
        // Without a line count, a flow gets as many rows as its items need: 7 items in 3 columns
        // give ceil(7 / 3) = 3 rows.
        int rows = lines > 0 ? lines : (listLayout == ListLayout::SingleColumn ? n : static_cast<int>(std::ceil(n / static_cast<float>(std::max(1, cols)))));
        if (listLayout == ListLayout::SingleColumn)
            cols = 1;
        if (listLayout == ListLayout::SingleRow)
            rows = 1;
        // Gaps lie between cells, so there is one fewer than there are columns: width 320, 3
        // columns and gap 10 give (320 - 20) / 3 = 100.
        cellW = (w - gapColumn * (cols - 1)) / std::max(1, cols);
        cellH = (h - gapLine * (rows - 1)) / std::max(1, rows);
    }
    float cx = 0, cy = 0, lineExtent = 0;
    int inLine = 0;
    float contentW = 0;
    for (int i = 0; i < n; ++i) {
        GObject& it = *children[i];
        if (autoResizeItem) {
            float iw = it.sourceSize.x > 0 ? it.sourceSize.x : it.width();
            float ih = it.sourceSize.y > 0 ? it.sourceSize.y : it.height();
            // The smaller ratio keeps the whole item within its cell: a 100 x 50 item in a 200 x
            // 80 cell gets min(2, 1.6) = 1.6. A single column uses the width ratio alone.
            float s = std::min(iw > 0 ? cellW / iw : 1, ih > 0 ? cellH / ih : 1);
            if (listLayout == ListLayout::SingleColumn)
                s = iw > 0 ? cellW / iw : 1;
            it.SetScale(s, s);
        }
        float iw = autoResizeItem ? cellW : it.width() * it.scaleX();
        float ih = autoResizeItem ? cellH : it.height() * it.scaleY();
        switch (listLayout) {
        case ListLayout::SingleColumn:
            // With the pivot as anchor, the position names the pivot point, so the item is shifted
            // by its pivot offset to put its top left corner at (0, cy).
            it.SetPosition(it.pivotAsAnchor() ? it.width() * it.pivotX() * it.scaleX() : 0, cy + (it.pivotAsAnchor() ? ih * it.pivotY() : 0));
            cy += ih + gapLine;
            contentW = std::max(contentW, iw);
            break;
        case ListLayout::SingleRow:
            it.SetPosition(cx, 0);
            cx += iw + gapColumn;
            contentW = cx - gapColumn;
            break;
        case ListLayout::FlowHorizontal: {
            // A fixed column count decides the wrap; otherwise the width does, with half a unit of
            // tolerance for rounding. The inLine test lets an item wider than the list take a line
            // of its own instead of leaving an empty one before it.
            bool wrap = inLine > 0 && ((columns > 0 && inLine >= columns) || (columns <= 0 && cx + iw > w + 0.5f));
            if (wrap) {
                cx = 0;
                cy += lineExtent + gapLine;
                lineExtent = 0;
                inLine = 0;
            }
            it.SetPosition(cx, cy);
            cx += iw + gapColumn;
            // The step after the last item includes a gap that is not part of the content.
            contentW = std::max(contentW, cx - gapColumn);
            lineExtent = std::max(lineExtent, ih);
            ++inLine;
            break;
        }
        case ListLayout::FlowVertical: {
            bool wrap = inLine > 0 && ((lines > 0 && inLine >= lines) || (lines <= 0 && cy + ih > h + 0.5f));
            if (wrap) {
                cy = 0;
                cx += lineExtent + gapColumn;
                lineExtent = 0;
                inLine = 0;
            }
            it.SetPosition(cx, cy);
            cy += ih + gapLine;
            lineExtent = std::max(lineExtent, iw);
            ++inLine;
            break;
        }
        }
    }
    if (align != HAlign::Left && contentW < w && listLayout != ListLayout::FlowVertical) {
        // Shifts the items together by the free space beside the widest line, so shorter lines
        // keep their left edge in common. For width 300 and content 200 the shift is 50 when
        // centred and 100 when right aligned.
        float off = align == HAlign::Center ? (w - contentW) / 2 : w - contentW;
        for (auto& c : children)
            c->SetPosition(c->x() + off, c->y());
    }
}

// Fits the height to the first itemCount items, or the width for a single row; a negative count
// takes them all. Positions must be current before measuring, and the resulting size change marks
// the layout dirty again. With no items the fitted side becomes 0.
void GList::ResizeToFit(int itemCount)
{
    EnsureLayout();
    int n = itemCount < 0 ? numChildren() : std::min(itemCount, numChildren());
    float maxY = 0, maxX = 0;
    for (int i = 0; i < n; ++i) {
        auto& c = children[i];
        maxX = std::max(maxX, c->x() + c->width() * c->scaleX());
        maxY = std::max(maxY, c->y() + c->height() * c->scaleY());
    }
    if (listLayout == ListLayout::SingleRow)
        SetSize(maxX, h);
    else
        SetSize(w, maxY);
}

void GList::SetupBeforeAdd(const ObjectDesc& desc)
{
    GComponent::SetupBeforeAdd(desc);
    const auto& a = desc.attrs;
    auto l = a.Get("layout", "column");
    listLayout = l == "row" ? ListLayout::SingleRow : l == "flow_h" ? ListLayout::FlowHorizontal
                 : l == "flow_v" ? ListLayout::FlowVertical : ListLayout::SingleColumn;
    lines = a.Int("lineCount", 0);
    columns = a.Int("columnCount", 0);
    gapLine = a.Int("lineGap", 0);
    gapColumn = a.Int("colGap", 0);
    autoResizeItem = a.Bool("autoResizeItem");
    auto al = a.Get("align", "left");
    align = al == "center" ? HAlign::Center : al == "right" ? HAlign::Right : HAlign::Left;
    auto sel = a.Get("selection", "single");
    selectionMode = sel == "multiple" ? ListSelectionMode::Multiple : sel == "none" ? ListSelectionMode::None : ListSelectionMode::Single;
    // Item names are resolved in the list's own package, or else in that of the component
    // declaring it, so ownerItem has to be set before this call. defaultItem must be known before
    // the items below are created.
    std::string pkgName = a.Get("pkg");
    if (pkgName.empty() && ownerItem)
        pkgName = ownerItem->owner->name();
    if (a.Has("item"))
        defaultItem = UIPackage::GetItemURL(pkgName, a.Get("item"));
    // Items the designer put in the list (the gallery shows them; screens refill lists).
    int count = a.Int("items", 0);
    for (int i = 0; i < count; ++i)
        AddItemFromPool();
    for (auto& li : desc.listItems) {
        std::string p = li.Get("pkg", pkgName);
        // An entry without its own source passes an empty URL, which selects defaultItem.
        auto& item = AddItemFromPool(li.Has("src") ? UIPackage::GetItemURL(p, li.Get("src")) : std::string());
        if (li.Has("name"))
            item.name = li.Get("name");
        if (li.Has("title"))
            item.SetText(li.Get("title"));
        if (li.Has("icon"))
            item.SetIcon(li.Get("icon"));
    }
    opaque = false;
}

void GList::DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const
{
    // Positions must be settled before the base class draws.
    EnsureLayout();
    GComponent::DrawSelf(r, m, alpha, grayed);
}

}  // namespace uikit
