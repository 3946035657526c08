/*
 * Gives energy for a watched advert. Watch shows the advert, the reward callback sends the request
 * to the server, and the server's answer refreshes the panel and starts FlyRoutine. That last
 * callback looks the view up again instead of capturing it, because the player may have left by
 * then. While flying is set, the per-second update leaves the energy widget to the two icons that
 * count it up.
 */
#include "game/screens/menu/GetFrequencyUI_UIView.h"

#include "engine/Handle.h"
#include "game/localisation/LanguageData.h"
#include "game/net/NetManager.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/Tween.h"

VOSSIK_VIEW(GetFrequencyUI_UIView, "Menu")

Menu::GUI_GetFrequencyUI* GetFrequencyUI_UIView::Com() const
{
    return dynamic_cast<Menu::GUI_GetFrequencyUI*>(MainCom());
}

void GetFrequencyUI_UIView::OnOpen(const std::any&)
{
    auto* com = Com();
    if (!com || !com->m_MainUI)
        return;
    com->m_MainUI->m_CloseBtn->onClick.Set([this] { Close(); });
    com->m_MainUI->m_VideoBtn->onClick.Set([this] { Watch(); });
    // Both icons stay hidden until FlyIcon places them on the panel's icon.
    com->m_Fly1->SetVisible(false);
    com->m_Fly2->SetVisible(false);
}

void GetFrequencyUI_UIView::OnShown()
{
    if (auto* com = Com())
        UIHelper::SetFrquencyCom(com->m_FrequencyCom);
    Refresh();
}

void GetFrequencyUI_UIView::OnLanguage()
{
    auto* com = Com();
    if (!com || !com->m_MainUI)
        return;
    UIExtension::SetLang(com->m_MainUI->m_Title, "Menu");
    UIExtension::SetLang(com->m_MainUI->m_desc, "Menu");
    com->m_MainUI->m_num->SetText("x" + std::to_string(PlayerDataManager::Instance().freaquencyInfo().FreeAddCount()));
}

void GetFrequencyUI_UIView::UpdateBySecond()
{
    // A refresh during the flight could overwrite the number the landing icons are stepping
    // through.
    if (flying)
        return;
    if (auto* com = Com())
        UIHelper::SetFrquencyCom(com->m_FrequencyCom);
}

void GetFrequencyUI_UIView::Refresh()
{
    auto* com = Com();
    if (!com || !com->m_MainUI)
        return;
    const int32_t left = PlayerDataManager::Instance().freaquencyInfo().GetFreeCount();
    // Page 1 is the state with no claims left, and a count below zero is treated like zero.
    com->m_MainUI->m_state->SetSelectedIndex(left <= 0 ? 1 : 0);
    UIExtension::SetLangFormat(com->m_MainUI->m_VideoBtn->m_RestartText, std::to_string(left), MaxDailyClaimsText);
}

void GetFrequencyUI_UIView::Watch()
{
    AnalysisController::TraceEvent("click_energy_watch");
    AdController::ShowRewardedAd(
        [] {
            // A failed request is retried by the server client itself; nothing to do here.
            NetManager::Instance().WatchVideoAddStrength(
                [] {
                    // Null when the screen is no longer showing. The server has answered by then,
                    // so only the refresh and the animation are skipped.
                    if (auto* view = UIManager::Instance().GetShowingUI<GetFrequencyUI_UIView>()) {
                        view->Refresh();
                        view->StartRoutine(view->FlyRoutine());
                    }
                },
                {});
        },
        GetStrengthPlacement);
}

engine::Routine GetFrequencyUI_UIView::FlyRoutine()
{
    flying = true;
    // The stored energy is already the new value, so the first icon lands on one less and the
    // second on the value itself: with 12 stored, the widget shows 11 and then 12.
    FlyIcon(1, -1);
    co_await engine::WaitForSeconds(0.2f);
    FlyIcon(2, 0);
    // The second icon starts at 0.2 s and lands at 0.7 s, so the flag, cleared at 1.2 s, outlasts
    // both flights.
    co_await engine::WaitForSeconds(1.0f);
    flying = false;
}

void GetFrequencyUI_UIView::FlyIcon(int index, int32_t offset)
{
    auto* com = Com();
    if (!com || !com->m_MainUI || !com->m_FrequencyCom)
        return;
    uikit::GLoader* fly = index == 1 ? com->m_Fly1 : com->m_Fly2;
    uikit::GObject* from = com->m_MainUI->m_icon;
    uikit::GObject* to = com->m_FrequencyCom->m_icon;
    fly->SetVisible(true);
    // The panel's icon and the widget's icon sit in different components, so both corners go
    // through root coordinates into com's own space.
    fly->SetPosition(com->RootToLocal(from->LocalToRoot({0, 0})));
    fly->SetSize(FlyWidth, FlyHeight);
    fly->TweenMove(com->RootToLocal(to->LocalToRoot({0, 0})), 0.5f);
    // The tween ends half a second later, when either object may be gone, so the callback holds
    // handles it can test instead of raw pointers.
    engine::Handle<uikit::GComponent> widget(com->m_FrequencyCom);
    engine::Handle<uikit::GObject> flyHandle(fly);
    // The move and the resize both take 0.5 s, so the end of the resize also marks the landing.
    fly->TweenResize(to->size(), 0.5f).OnComplete([widget, flyHandle, offset] {
        if (!widget || !flyHandle)
            return;  // the screen went away meanwhile
        auto& energy = PlayerDataManager::Instance().freaquencyInfo();
        const int32_t shown = energy.GetPlayerFrequency() + offset;
        if (auto* num = widget->GetChild("FrequencyNum"))
            num->SetText(std::to_string(shown));
        // Compares the shown number, not the stored one: with a limit of 30 and 30 stored, the
        // first icon shows 29 and leaves the countdown, and the second shows 30 and writes "Max".
        if (shown >= energy.GetPlayerFrequencyLimit())
            if (auto* time = widget->GetChild("CountTime"))
                time->SetText(LanguageData::GetLocalization("Max"));
        flyHandle->SetVisible(false);
    });
}
