/*
 * Shows a message with a single OK button. OnOpen stores the message and wires the button, and
 * OnShown writes the stored message into the texts, so it relies on OnOpen having run first.
 */
#include "game/screens/menu/ConfirmUI_UIView.h"

#include "game/infra/Dbg.h"
#include "game/ui/UIExtension.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(ConfirmUI_UIView, "LaunchPack")

namespace {
Menu::GUI_ConfirmCom* ConfirmCom(uikit::GComponent* main)
{
    return main ? dynamic_cast<Menu::GUI_ConfirmCom*>(main->GetChild("MainUI")) : nullptr;
}
}  // namespace

void ConfirmUI_UIView::OnOpen(const std::any& d)
{
    // A payload of another type resets data, so a reused dialog does not repeat its last message.
    if (const auto* given = std::any_cast<ConfirmUIData>(&d))
        data = *given;
    else
        data = {};
    auto* com = ConfirmCom(MainCom());
    if (!com) {
        Dbg::LogError("ConfirmUI_UIView: the main component is not a confirm dialog");
        return;
    }
    com->m_OkBtn->onClick.Set([this] {
        // Copied before closing and called after it, so the callback may open this dialog again
        // with new data, as a retry can.
        auto callback = data.callBack;
        CloseNoAni();
        if (callback)
            callback();
    });
}

void ConfirmUI_UIView::OnShown()
{
    auto* com = ConfirmCom(MainCom());
    if (!com)
        return;
    if (auto* btn = com->m_OkBtn)
        if (auto* label = btn->GetChild("ThemeText"))
            UIExtension::SetLang(label, "Menu");
    com->m_BigTip->SetText(data.BigTip);
    com->m_WarnTip->SetText(data.BigTip);
    com->m_SmallTip->SetText(data.SmallTip);
    com->m_type->SetSelectedIndex(data.Success ? 0 : 1);
}
