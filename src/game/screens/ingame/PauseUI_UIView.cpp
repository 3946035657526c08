/*
 * Runs the pause screen: it pauses the level when shown, keeps the coin and energy displays
 * current, and routes its buttons. OnOpen binds the buttons and stores the panel that the later
 * methods rely on; OnShown and OnHidden bracket the money subscription. Restart is the long path,
 * passing through an energy payment and a flying animation before the level is replayed, so its
 * callbacks look the view up again instead of holding on to it.
 */
#include "game/screens/ingame/PauseUI_UIView.h"

#include <stdexcept>

#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/GameManager.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/screens/ingame/InGameScreens.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/screens/menu/ThemeUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(PauseUI_UIView, "Menu")

using namespace Menu;

namespace {
// For callbacks that may run after this screen has closed: null then, and also when no UIManager
// exists.
PauseUI_UIView* Showing()
{
    return UIManager::HasInstance() ? UIManager::Instance().GetShowingUI<PauseUI_UIView>() : nullptr;
}
}  // namespace

void PauseUI_UIView::OnOpen(const std::any&)
{
    auto* com = dynamic_cast<GUI_PauseUI*>(MainCom());
    // Failing here gives a clear message instead of a null access at the first button below.
    if (!com || !com->m_MainUI)
        throw std::runtime_error("PauseUI_UIView: the main component is not a GUI_PauseUI with a MainUI");
    panel = com->m_MainUI;
    GUI_PauseCom& p = *panel;
    p.m_ContinueBtn->onClick.Set([this] { OnContinue(); });
    p.m_CloseBtn->onClick.Set([this] { OnContinue(); });
    p.m_RestartBtn->onClick.Set([this] { OnRestart(); });
    p.m_RestartBtn->IntervalTime = 2.0f;
    p.m_ThemeBtn->onClick.Set([this] { OnTheme(); });
    p.m_HomeBtn->onClick.Set([this] { OnHome(); });
}

void PauseUI_UIView::OnShown()
{
    GameManager::Instance().PauseSwitch(true);
    moneyListener = Messenger::AddListener(MsgDefine::MoneyUpdate, engine::Delegate(*this, &PauseUI_UIView::RefreshCoins));
    RefreshCoins();
    // The energy widget is filled at once too, not only on the next second's tick.
    UpdateBySecond();
}

void PauseUI_UIView::OnHidden()
{
    // The pause set in OnShown is not lifted here; within this view just the restart path does
    // that.
    moneyListener.Reset();
}

void PauseUI_UIView::OnLanguage()
{
    GUI_PauseCom* p = panel.Get();
    // Without a panel there are no labels to translate, so the call does nothing.
    if (!p)
        return;
    UIExtension::SetLang(p->m_ContinueBtn->m_ContinueText, "Menu");
    UIExtension::SetLang(p->m_RestartBtn->m_ContinueText, "Menu");
    UIExtension::SetLang(p->m_ThemeBtn->m_ContinueText, "Menu");
    UIExtension::SetLang(p->m_HomeBtn->m_ContinueText, "Menu");
    UIExtension::SetLang(p->m_Title, "Menu");
}

void PauseUI_UIView::UpdateBySecond()
{
    if (auto* com = dynamic_cast<GUI_PauseUI*>(MainCom()))
        UIHelper::SetFrquencyCom(com->m_FrequencyCom);
}

void PauseUI_UIView::RefreshCoins()
{
    if (auto* com = dynamic_cast<GUI_PauseUI*>(MainCom()))
        UIHelper::SetCoinCom(com->m_CashCom, -1);
}

void PauseUI_UIView::OnContinue()
{
    AdController::ShowInterstitialAd("_ClosePauseUI");
    Close();
}

void PauseUI_UIView::OnRestart()
{
    AnalysisController::TraceEvent("click_restart");
    // Neither lambda captures this, because payment and animation may finish after the view is
    // gone; each calls Showing() instead.
    PlayerDataManager::Instance().freaquencyInfo().UseFrequencyToDo([] {
        PauseUI_UIView* v = Showing();
        if (!v)
            return;
        auto* com = dynamic_cast<GUI_PauseUI*>(v->MainCom());
        UIHelper::FlyFrquency(com->m_FrequencyCom, v->Panel()->m_RestartBtn->m_Label, [] {
            AdController::ShowInterstitialAd("_RePlayGame");
            GameManager::Instance().RePlayGame();
            if (PauseUI_UIView* p = Showing())
                p->Close();
            // Outside the check above, so the new level's clock starts even when the screen has
            // already closed. It follows RePlayGame, so it applies to the new level.
            GameManager::Instance().PauseSwitch(false);
        }, true);
    });
}

void PauseUI_UIView::OnTheme()
{
    AnalysisController::TraceEvent("click_pause_theme");
    UIManager::Instance().OpenUI<ThemeUI_UIView>();
}

void PauseUI_UIView::OnHome()
{
    AnalysisController::TraceEvent("click_home");
    // Clearing comes first, or the menu would be cleared along with the rest. The line after it
    // uses no member, so it does not matter what becomes of this view.
    UIManager::Instance().ClearAll();
    UIManager::Instance().OpenUI<MainMenu_UIView>();
}
