#include "game/screens/menu/MainMenu_UIView.h"

#include <stdexcept>

#include "game/config/ConfigManager.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/GameManager.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerLotteryInfo.h"
#include "game/playerdata/StarBoxInfo.h"
#include "game/screens/menu/GameBackUI_UIView.h"
#include "game/screens/menu/ShopUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(MainMenu_UIView, "Menu")

using namespace Menu;

Menu::GUI_MainMenu* MainMenu_UIView::Com() const { return dynamic_cast<GUI_MainMenu*>(MainCom()); }

void MainMenu_UIView::OnOpen(const std::any&)
{
    SetCacheUI(true);
    GUI_MainMenu* com = Com();
    if (!com)
        throw std::runtime_error("MainMenu_UIView: the main component is not a GUI_MainMenu");
    com->m_StarBtn->onClick.Set([this] { OnPlay(); });
    com->m_SettingBtn->onClick.Set([] { OpenTarget(Setting); });
    com->m_TaskBtn->onClick.Set([] {
        AnalysisController::TraceEvent("click_task", "{}");
        OpenTarget(Task);
    });
    com->m_GiftBtn->onClick.Set([] {
        AnalysisController::TraceEvent("click_tresure", "{}");
        OpenTarget(Gift);
    });
    com->m_LotteryBtn->onClick.Set([] { OpenTarget(Lottery); });
}

void MainMenu_UIView::OnShown()
{
    GUI_MainMenu* com = Com();
    if (!com)
        return;
    GameBackUI_UIView::SetGameBack("DefaultBack", "MainBg");
    UIHelper::SetCoinCom(com->m_CashCom, -1);
    UIHelper::SetFrquencyCom(com->m_FrequencyCom);
    com->m_OpenEffect->Play();
    com->m_ShopBtn->onClick.Set([] {
        if (!UIManager::Instance().GetShowingUI<ShopUI_UIView>())
            UIManager::Instance().OpenUI<ShopUI_UIView>();
    });
    com->m_LotteryBtn->m_Loop->Play(-1, 0);
    AdController::HideBannerAd();
    moneyListener = Messenger::AddListener(MsgDefine::MoneyUpdate, engine::Delegate(*this, &MainMenu_UIView::RefreshCoins));
    lotteryListener =
        Messenger::AddListener(MsgDefine::OnLotteryRed, engine::Delegate(*this, &MainMenu_UIView::RefreshLotteryDot));
    com->m_GameMode->SetSelectedIndex(PlayerDataManager::Instance().PlayerType() ? 0 : 1);
    RefreshRedDots();
}

void MainMenu_UIView::OnHidden()
{
    moneyListener.Reset();
    lotteryListener.Reset();
    if (GUI_MainMenu* com = Com())
        com->m_LotteryBtn->m_Loop->Stop();
}

void MainMenu_UIView::UpdateBySecond()
{
    if (GUI_MainMenu* com = Com())
        UIHelper::SetFrquencyCom(com->m_FrequencyCom);
}

void MainMenu_UIView::OnLanguage()
{
    GUI_MainMenu* com = Com();
    if (!com)
        return;
    UIExtension::SetLangFormat(com->m_StarBtn, std::to_string(PlayerDataManager::Instance().GetPlayerLevel()));
    com->m_StarBtn->IntervalTime = 2.0f;
    UIExtension::SetLang(com->m_SettingBtn, "Menu");
    UIExtension::SetLang(com->m_TaskBtn, "Menu");
    UIExtension::SetLang(com->m_GiftBtn, "Menu");
    UIExtension::SetLang(com->m_ShopBtn->m_Title, "Menu");
    UIExtension::SetLang(com->m_LotteryBtn, "Menu");
    UIExtension::SetLang(com->m_Logo, "LaunchPack");
}

void MainMenu_UIView::RefreshCoins()
{
    if (GUI_MainMenu* com = Com())
        UIHelper::SetCoinCom(com->m_CashCom, -1);
}

void MainMenu_UIView::RefreshLotteryDot()
{
    if (GUI_MainMenu* com = Com())
        com->m_LotteryBtn->m_Red->SetVisible(PlayerDataManager::Instance().lotteryInfo().GetLeftCount() > 0);
}

void MainMenu_UIView::RefreshRedDots()
{
    GUI_MainMenu* com = Com();
    if (!com)
        return;
    com->m_SettingBtn->m_Red->SetVisible(false);
    com->m_TaskBtn->m_Red->SetVisible(false);
    com->m_GiftBtn->m_Red->SetVisible(PlayerDataManager::Instance().starBoxInfo().CanGetBox());
    RefreshLotteryDot();
}

void MainMenu_UIView::OpenTarget(const MenuTarget& target)
{
    UIManager& ui = UIManager::Instance();
    if (ui.GetShowingUI(target.view))
        return;
    // A screen that is not in the game yet says so instead of doing nothing.
    if (!ui.OpenUI(target.view))
        TipUI_UIView::Tip(LanguageData::GetLocalization(target.soonKey));
}

void MainMenu_UIView::OnPlay()
{
    PlayerDataManager& pd = PlayerDataManager::Instance();
    // Being on the level the table ends with counts as beyond it.
    if (static_cast<size_t>(pd.GetPlayerLevel()) >= ConfigManager::Instance().levelInfoDic().size()) {
        TipUI_UIView::Tip(LanguageData::GetLocalization("敬请期待。。。"));
        return;
    }
    pd.freaquencyInfo().UseFrequencyToDo([this] {
        GUI_MainMenu* com = Com();
        if (!com)
            return;
        UIHelper::FlyFrquency(com->m_FrequencyCom, com->m_StarBtn->m_FrequencyLabel, [this] { StartLevel(); }, false);
    });
}

void MainMenu_UIView::StartLevel()
{
    UIManager::Instance().OpenUI<GameStage_UIView>();
    Close();
    GameManager::Instance().StartGame(0);
}
