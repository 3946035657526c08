/*
 * Counts down a revive offer for a lost level and ends it by reviving or settling that level.
 * OnOpen keeps the reason for the loss, OnShown pauses the level and fills the timer, and
 * UpdateByFrame runs it down. The frame update and the advert's callback share countDown and
 * revived: whichever finishes first leaves a value that makes the other return early.
 */
#include "game/screens/ingame/ReviveUI_UIView.h"

#include <stdexcept>
#include <string>

#include "engine/Time.h"
#include "game/core/GameConfig.h"
#include "game/level/GameManager.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/screens/ingame/InGameScreens.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(ReviveUI_UIView, "Menu")

using namespace Menu;

void ReviveUI_UIView::OnOpen(const std::any& data)
{
    auto* com = dynamic_cast<GUI_ReviveUI*>(MainCom());
    if (!com || !com->m_MainUI)
        throw std::runtime_error("ReviveUI_UIView: the main component is not a GUI_ReviveUI with a MainUI");
    panel = com->m_MainUI;
    revived = false;
    panel->m_ContinueBtn->onClick.Set([this] { OnWatchRevive(); });
    settlementType = ingamescreens::SettlementOf(data);
}

void ReviveUI_UIView::OnShown()
{
    GameManager::Instance().PauseSwitch(true);
    countDown = GameConfig::RevieCountDownTime;
    revived = false;
    RefreshCountDown();
}

void ReviveUI_UIView::OnLanguage()
{
    GUI_ReviveCom* p = panel.Get();
    if (!p)
        return;
    UIExtension::SetLang(p->m_Title, "Menu");
    p->m_TipText->SetText(LanguageData::GetLocalization(settlementType == GameSettlementEnum::Lose_TimeDown
                                                            ? "时间到了（结算失败描述）"
                                                            : "炸弹爆炸（结算失败描述）"));
    UIExtension::SetLang(p->m_ContinueBtn->m_GetDoubleText, "Menu");
    // The hint under the reason, a caption the layout adds.
    if (uikit::GObject* hint = p->GetChild("HintText"))
        UIExtension::SetLang(hint, "Menu");
}

void ReviveUI_UIView::UpdateByFrame()
{
    if (revived || countDown <= 0 || AdController::IsRewardedAdPlaying())
        return;
    countDown -= engine::Time::deltaTime();
    if (countDown <= 0) {
        // Clamped because the last frame usually overshoots below zero, and RefreshCountDown would
        // hand the ring a negative fill.
        countDown = 0;
        RefreshCountDown();
        Close();
        // Called after Close, so the offer is asked to leave before the settlement of the level
        // begins.
        GameManager::Instance().OnGameSettlement(settlementType);
        return;
    }
    RefreshCountDown();
}

void ReviveUI_UIView::RefreshCountDown()
{
    GUI_ReviveCom* p = panel.Get();
    if (!p)
        return;
    // The cast drops the fraction: 5.5 s left reads 5 with a full ring, 2.75 s reads 2 with a half
    // ring, and the last second reads 0.
    p->m_Time->SetText(std::to_string(static_cast<int>(countDown)));
    p->m_Progress->SetFillAmount(countDown / GameConfig::RevieCountDownTime);
}

void ReviveUI_UIView::OnWatchRevive()
{
    AnalysisController::TraceEvent("click_continue");
    AdController::ShowRewardedAd([] {
        if (!UIManager::HasInstance())
            return;
        // The advert answers later, so the view is looked up again instead of captured; an offer
        // that has gone or run out gets no revive.
        ReviveUI_UIView* v = UIManager::Instance().GetShowingUI<ReviveUI_UIView>();
        if (!v || v->revived || v->countDown <= 0)
            return;
        // Set before the revive and the close, so a further frame update or a second answer does
        // nothing.
        v->revived = true;
        GameManager::Instance().OnRevive(v->settlementType);
        v->Close();
    }, "_ReviveBoom");
}
