/*
 * Plays the wait animation from showing to hiding and asks the server for the time at each
 * showing.
 */
#include "game/screens/menu/WaitUI_UIView.h"

#include "game/net/NetManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/Transition.h"

VOSSIK_VIEW(WaitUI_UIView, "Menu")

void WaitUI_UIView::OnOpen(const std::any&) {}

void WaitUI_UIView::OnShown()
{
    // An animation already running is left alone, not restarted.
    if (auto* main = dynamic_cast<Menu::GUI_WaitUI*>(MainCom()); main && main->m_Wait && !main->m_Wait->playing())
        main->m_Wait->Play(-1, 0);
    NetManager::Instance().GetUnixTime(nullptr, nullptr);
}

void WaitUI_UIView::OnHidden()
{
    if (auto* main = dynamic_cast<Menu::GUI_WaitUI*>(MainCom()); main && main->m_Wait)
        main->m_Wait->Stop(false);
}
