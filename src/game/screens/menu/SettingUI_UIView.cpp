/*
 * Ties the settings widgets to the sound controller in both directions: OnShown copies the stored
 * settings into the switches, and a click writes the switch's state back. The help and background
 * buttons open their views without closing this one.
 */
#include "game/screens/menu/SettingUI_UIView.h"

#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/SoundController.h"
#include "game/screens/menu/GuideUI_UIView.h"
#include "game/screens/menu/ThemeUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(SettingUI_UIView, "Menu")

Menu::GUI_SettingCom* SettingUI_UIView::MainUI() const
{
    // A main component of another type gives null, which the callers test before they touch a
    // widget.
    auto* ui = dynamic_cast<Menu::GUI_SettingUI*>(MainCom());
    return ui ? ui->m_MainUI : nullptr;
}

void SettingUI_UIView::OnOpen(const std::any&)
{
    auto* main = MainUI();
    if (!main)
        return;
    // Close follows the advert call directly instead of waiting for a callback, so closing does
    // not depend on how the advert ends.
    main->m_CloseBtn->onClick.Set([this] {
        AdController::ShowInterstitialAd("_CloseSettingsUI");
        Close();
    });
    main->m_MusicSwitch->onClick.Set([this] {
        AnalysisController::TraceEvent("click_music");
        // The new setting is read from the switch itself, which relies on the switch having
        // flipped before its click handler runs.
        if (auto* m = MainUI())
            SoundController::Instance().SetIsMusicOn(m->m_MusicSwitch->selected());
    });
    main->m_SoundSwitch->onClick.Set([this] {
        AnalysisController::TraceEvent("click_voice");
        if (auto* m = MainUI())
            SoundController::Instance().SetIsSoundOn(m->m_SoundSwitch->selected());
    });
    main->m_LearnBtn->onClick.Set([] {
        AnalysisController::TraceEvent("click_how");
        UIManager::Instance().OpenUI<GuideUI_UIView>();
    });
    main->m_ThemeBtn->onClick.Set([] {
        AnalysisController::TraceEvent("click_theme");
        UIManager::Instance().OpenUI<ThemeUI_UIView>();
    });
}

void SettingUI_UIView::OnShown()
{
    AnalysisController::TraceEvent("click_setting");
    auto* main = MainUI();
    if (!main)
        return;
    // Reads the same controller the click handlers write to, so the switches hold no separate
    // state between showings.
    main->m_MusicSwitch->SetSelected(SoundController::Instance().IsMusicOn());
    main->m_SoundSwitch->SetSelected(SoundController::Instance().IsSoundOn());
}

void SettingUI_UIView::OnLanguage()
{
    auto* main = MainUI();
    if (!main)
        return;
    UIExtension::SetLang(main->m_Title, "Menu");
    UIExtension::SetLang(main->m_LearnBtn->m_ThemeText, "Menu");
    UIExtension::SetLang(main->m_ThemeBtn->m_ThemeText, "Menu");
}
