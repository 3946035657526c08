/*
 * Shows the player's cash balance and leads to the cash-out form. OnOpen wires the two buttons,
 * and Fill writes everything that depends on the balance, level or language page. Fill runs once
 * when the wallet appears and again on each MoneyUpdate until OnHidden drops the listener.
 */
#include "game/screens/menu/CionBackUI_UIView.h"

#include "game/infra/Format.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/CashInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/screens/menu/SubmitInfoUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(CionBackUI_UIView, "Menu")

int CionBackUI_UIView::CountryPage(Language language)
{
    switch (language) {
    case Language::Indonesia: return 4;
    case Language::Japanese: return 1;
    case Language::Korean: return 2;
    case Language::Russian: return 3;
    default: return 0;
    }
}

Menu::GUI_CionBackUI* CionBackUI_UIView::Com() const
{
    // Null when the main component has another type; callers test both it and m_Main before use.
    return dynamic_cast<Menu::GUI_CionBackUI*>(MainCom());
}

void CionBackUI_UIView::OnOpen(const std::any&)
{
    auto* com = Com();
    if (!com || !com->m_Main)
        return;
    com->m_Main->m_CloseBtn->onClick.Set([this] { Close(); });
    com->m_Main->m_GotBtn->onClick.Set([this] {
        // The balance is checked at the moment of the press, not when the wallet opened. The
        // wallet closes in either case, after the form has been opened if the balance allows it.
        if (PlayerDataManager::Instance().cashInfo().CanCashBack())
            UIManager::Instance().OpenUI<SubmitInfoUI_UIView>();
        Close();
    });
}

void CionBackUI_UIView::OnShown()
{
    AnalysisController::TraceEvent("click_wallet");
    Fill();
    // A withdrawal or a reward elsewhere changes the balance while the wallet shows.
    moneyUpdate = Messenger::AddListener(MsgDefine::MoneyUpdate, Callback(*this, &CionBackUI_UIView::Fill));
}

void CionBackUI_UIView::OnHidden()
{
    moneyUpdate.Reset();
}

void CionBackUI_UIView::Fill()
{
    auto* com = Com();
    if (!com || !com->m_Main)
        return;
    auto* main = com->m_Main;
    auto& pd = PlayerDataManager::Instance();
    const CashInfo& cash = pd.cashInfo();
    main->m_Count->SetText(cash.GetCashNum());
    main->m_Label->SetText(GetLang("$"));
    // The + 1 counts the current level as still to be played: at level 8 with the award at level
    // 10, levels 8, 9 and 10 make 3.
    const int32_t levelsLeft = cash.NextAwardId() - pd.GetPlayerLevel() + 1;
    main->m_SmallTip->SetText(fmtx::Format(GetLang("还有{0}关获得返现奖励"), std::to_string(levelsLeft)));
    main->m_ButtonTip->SetText(GetLang(cash.CanCashBack() ? "钱包下方返现提示，钱够的时候" : "钱包下方返现提示，钱不够的时候"));
    main->m_country->SetSelectedIndex(CountryPage(LanguageData::CurLanguage()));
}

void CionBackUI_UIView::OnLanguage()
{
    auto* com = Com();
    if (!com || !com->m_Main)
        return;
    // Only fixed captions are set here; the texts that depend on the balance belong to Fill.
    UIExtension::SetLang(com->m_Main->m_Title, "Menu");
    UIExtension::SetLang(com->m_Main->m_TipText, "Menu");
    com->m_Main->m_GotBtn->m_ThemeText->SetText(GetLang("Got It"));
}
