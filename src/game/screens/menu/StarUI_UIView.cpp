/*
 * Lights a row of stars up to the tapped one and turns the answer into either a store visit or a
 * plain close. The star list's own selection is the one state: a tap runs Refresh, which reads it
 * through Selected, and Submit reads it again. OnShown clears it, since the view is kept between
 * showings.
 */
#include "game/screens/menu/StarUI_UIView.h"

#include "engine/UrlOpener.h"
#include "game/infra/Dbg.h"
#include "game/ui/UIExtension.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(StarUI_UIView, "Menu")

Menu::GUI_StarMainCom* StarUI_UIView::MainUI() const
{
    auto* ui = dynamic_cast<Menu::GUI_StarUI*>(MainCom());
    return ui ? ui->m_MainCom : nullptr;
}

void StarUI_UIView::OnOpen(const std::any&)
{
    auto* main = MainUI();
    if (!main)
        return;
    main->m_CloseBtn->onClick.Set([this] { Close(); });
    main->m_CancelBtn->onClick.Set([this] { Close(); });
    main->m_StarList->onClickItem.Set([this] { Refresh(); });
    main->m_GotBtn->onClick.Set([this] { Submit(); });
}

void StarUI_UIView::OnShown()
{
    if (auto* main = MainUI())
        main->m_StarList->ClearSelection();
    Refresh();
}

int StarUI_UIView::Selected() const
{
    auto* main = MainUI();
    return main ? main->m_StarList->selectedIndex() : -1;
}

void StarUI_UIView::Refresh()
{
    auto* main = MainUI();
    if (!main)
        return;
    const int selected = Selected();
    main->m_StarState->SetSelectedIndex(selected >= 0 ? 1 : 0);
    auto* list = main->m_StarList;
    // Stars fill from the left: with index 2 chosen, items 0 to 2 get page 1 and the later ones
    // page 0.
    for (int i = 0; i < list->numItems(); ++i)
        if (auto* star = dynamic_cast<Menu::GUI_StarBtn*>(list->GetChildAt(i)))
            star->m_select->SetSelectedIndex(selected >= 0 && i <= selected ? 1 : 0);
}

void StarUI_UIView::Submit()
{
    // Index 4 is the fifth star. A failed open is only logged; the view closes either way.
    if (Selected() == 4 && !engine::OpenUrl(StorePage))
        Dbg::LogWarning(std::string("the store page could not be opened: ") + StorePage);
    Close();
}

void StarUI_UIView::OnLanguage()
{
    auto* main = MainUI();
    if (!main)
        return;
    UIExtension::SetLang(main->m_CancelText, "Menu");
    UIExtension::SetLang(main->m_Title, "Menu");
    main->m_GotBtn->m_ThemeText->SetText(GetLang("Submit"));
}
