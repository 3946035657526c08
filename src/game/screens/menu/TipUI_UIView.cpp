/*
 * Runs a pool of toast items. Tip finds or opens the view and passes the text to Show, which takes
 * a free item or adds one, fills it and plays its enter transition; the end of that transition
 * frees the item for a later text.
 */
#include "game/screens/menu/TipUI_UIView.h"

#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/Transition.h"

VOSSIK_VIEW(TipUI_UIView, "Menu")

void TipUI_UIView::Tip(const std::string& text)
{
    auto& ui = UIManager::Instance();
    TipUI_UIView* view = ui.GetShowingUI<TipUI_UIView>();
    if (!view)
        view = ui.OpenUI<TipUI_UIView>();
    if (view)
        view->Show(text);
}

void TipUI_UIView::OnOpen(const std::any&)
{
    // Only an opening that finds caching off clears the items; later ones keep them, along with
    // any tip still playing.
    if (!CacheUI()) {
        SetCacheUI(true);
        tipItems.clear();
    }
}

size_t TipUI_UIView::ItemsInUse() const
{
    size_t n = 0;
    for (auto& i : tipItems)
        n += i.inUse && i.com.Alive();
    return n;
}

void TipUI_UIView::Show(const std::string& text)
{
    auto* main = dynamic_cast<Menu::GUI_TipUI*>(MainCom());
    if (!main || !main->m_List)
        return;
    // Drop items that went with a disposed main component.
    std::erase_if(tipItems, [](const Item& i) { return !i.com.Alive(); });
    Item* slot = nullptr;
    for (auto it = tipItems.rbegin(); it != tipItems.rend(); ++it)
        if (!it->inUse) {
            slot = &*it;
            break;
        }
    if (!slot) {
        uikit::GObject& added = main->m_List->AddItemFromPool(Menu::GUI_TipItemCom::URL);
        tipItems.push_back({engine::Handle<uikit::GObject>(&added), false});
        slot = &tipItems.back();
    }
    auto* item = dynamic_cast<Menu::GUI_TipItemCom*>(slot->com.Get());
    if (!item)
        return;
    slot->inUse = true;
    item->m_TipContent1->SetText(text);
    // Measured after SetText, since the width depends on the text just set.
    bool longTip = item->m_TipContent1->textWidth() >= LongTipWidth;
    if (longTip)
        item->m_TipContent2->SetText(text);
    item->m_mode->SetSelectedIndex(longTip ? 1 : 0);
    engine::Handle<uikit::GObject> handle = slot->com;
    // Captures the handle, not slot: the vector may grow or lose entries before the transition
    // ends, which would leave that pointer dangling.
    item->m_Enter->Play([this, handle] {
        for (auto& i : tipItems)
            if (i.com.Get() == handle.Get())
                i.inUse = false;
    });
}
