/*
 * Shows one background and lets the player unlock it with an advert or put it to use. OnOpen
 * stores the GetThemeUIInfo that the other methods read, and its isNew flag decides which of the
 * two offers OnShown displays. The unlocking and the change itself are left to BackGroundInfo.
 */
#include "game/screens/menu/GetThemeUI_UIView.h"

#include <string>

#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/ui/UIExtension.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(GetThemeUI_UIView, "Menu")

Menu::GUI_GetThemeCom* GetThemeUI_UIView::MainUI() const
{
    // Null covers both a component of another class and a missing MainUI, so callers need one
    // check.
    auto* ui = dynamic_cast<Menu::GUI_GetThemeUI*>(MainCom());
    return ui ? ui->m_MainUI : nullptr;
}

void GetThemeUI_UIView::OnOpen(const std::any& data)
{
    if (const auto* given = std::any_cast<GetThemeUIInfo>(&data))
        info = *given;
    auto* main = MainUI();
    if (!main)
        return;
    main->m_CloseBtn->onClick.Set([this] { Close(); });
    main->m_CloseButton->onClick.Set([this] { Close(); });
    main->m_VideoBtn->onClick.Set([this] { UnlockByAdvert(); });
    main->m_UseBtn->onClick.Set([this] { Use(); });
}

void GetThemeUI_UIView::OnShown()
{
    auto* main = MainUI();
    if (!main)
        return;
    main->m_unlock->SetSelectedIndex(info.isNew ? 1 : 0);
    // The picture's name ends in the index: index 3 asks for "主题3".
    main->m_theme->SetURL(GetItemUrl("主题" + std::to_string(info.index)));
}

void GetThemeUI_UIView::UnlockByAdvert()
{
    AnalysisController::TraceEvent("click_theme_video");
    // Copied, so the reward unlocks the background whose advert was started, even if info has
    // changed meanwhile.
    const int32_t id = info.index;
    // Unlocking opens this screen again, as new.
    AdController::ShowRewardedAd([id] { PlayerDataManager::Instance().backGroundInfo().OnUnlockBack(id); },
                                 "_UnlockTheme");
}

void GetThemeUI_UIView::Use()
{
    PlayerDataManager::Instance().backGroundInfo().OnChangeBack(info.index);
    Close();
}

void GetThemeUI_UIView::OnLanguage()
{
    auto* main = MainUI();
    if (!main)
        return;
    // A braced list in a range-for needs a single element type, hence the casts to GObject.
    for (uikit::GObject* text : {static_cast<uikit::GObject*>(main->m_Title), static_cast<uikit::GObject*>(main->m_desc),
                                 static_cast<uikit::GObject*>(main->m_New), static_cast<uikit::GObject*>(main->m_descNew)})
        UIExtension::SetLang(text, "Menu");
    main->m_VideoBtn->m_RestartText->SetText(GetLang("Unlock"));
    main->m_CloseButton->m_ThemeText->SetText(GetLang("No"));
    // This label is looked up by name and not through a bound member, so it can be absent.
    if (auto* label = main->m_UseBtn->GetChild("ThemeText"))
        label->SetText(GetLang("Use"));
}
