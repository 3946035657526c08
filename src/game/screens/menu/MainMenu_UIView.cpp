/*
 * Drives the main menu: OnOpen binds the fixed buttons, OnShown fills the widgets and subscribes
 * to the messenger, and OnHidden drops those subscriptions. Messages redraw the coin widget and
 * the lottery dot, while the energy widget is redrawn once a second. A play click runs as a chain
 * of callbacks, from the level check through spending energy and the icon's flight to StartLevel,
 * which swaps the menu for the stage. Code that touches widgets fetches the component anew through
 * Com() and, apart from OnOpen, quietly returns when there is none.
 */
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
#include "game/ui/GameBackUI_UIView.h"
#include "game/screens/menu/LotteryUI_UIView.h"
#include "game/screens/menu/PiggyBankUI_UIView.h"
#include "game/screens/menu/SettingUI_UIView.h"
#include "game/screens/menu/ShopUI_UIView.h"
#include "game/screens/menu/TaskUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

using namespace Menu;

VOSSIK_VIEW(MainMenu_UIView, "Menu")

Menu::GUI_MainMenu* MainMenu_UIView::Com() const { return dynamic_cast<GUI_MainMenu*>(MainCom()); }

void MainMenu_UIView::OnOpen(const std::any&)
{
    SetCacheUI(true);
    GUI_MainMenu* com = Com();
    // A component of the wrong type stops the opening with an exception, because no button could
    // be bound; the later methods just return.
    if (!com)
        throw std::runtime_error("MainMenu_UIView: the main component is not a GUI_MainMenu");
    com->m_StarBtn->onClick.Set([this] { OnPlay(); });
    com->m_SettingBtn->onClick.Set([] { Open<SettingUI_UIView>(); });
    com->m_TaskBtn->onClick.Set([] {
        AnalysisController::TraceEvent("click_task");
        Open<TaskUI_UIView>();
    });
    com->m_GiftBtn->onClick.Set([] {
        AnalysisController::TraceEvent("click_tresure");
        Open<PiggyBankUI_UIView>();
    });
    com->m_LotteryBtn->onClick.Set([] { Open<LotteryUI_UIView>(); });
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
    com->m_ShopBtn->onClick.Set([] { Open<ShopUI_UIView>(); });
    com->m_LotteryBtn->m_Loop->Play(-1, 0);
    AdController::HideBannerAd();
    // Dropping old subscriptions first keeps a second OnShown, without an OnHidden between, from
    // handling each message twice.
    listeners.clear();
    listeners.push_back(Messenger::AddListener(MsgDefine::MoneyUpdate, {*this, &MainMenu_UIView::RefreshCoins}));
    listeners.push_back(Messenger::AddListener(MsgDefine::OnLotteryRed, {*this, &MainMenu_UIView::RefreshLotteryDot}));
    // Page 0 when PlayerType() is true or non-zero, page 1 otherwise.
    com->m_GameMode->SetSelectedIndex(PlayerDataManager::Instance().PlayerType() ? 0 : 1);
    RefreshRedDots();
}

void MainMenu_UIView::OnHidden()
{
    listeners.clear();
    // The loop was started in OnShown with -1 repeats, so it is stopped here rather than left
    // running behind a hidden menu.
    if (GUI_MainMenu* com = Com())
        com->m_LotteryBtn->m_Loop->Stop();
}

void MainMenu_UIView::UpdateBySecond()
{
    // None of the listeners covers energy, so the widget is polled instead.
    if (GUI_MainMenu* com = Com())
        UIHelper::SetFrquencyCom(com->m_FrequencyCom);
}

void MainMenu_UIView::OnLanguage()
{
    GUI_MainMenu* com = Com();
    if (!com)
        return;
    // Within this class the level is put on the button only here, so the number is as fresh as the
    // last OnLanguage call.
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

// The settings and task dots stay hidden. The gift dot is read at the moment of the call, while
// the lottery dot also follows its own message.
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

// Does nothing when T is already showing, so a repeated click does not open it again. The template
// is defined in this file, so only code here can instantiate it.
template <class T>
void MainMenu_UIView::Open()
{
    if (!UIManager::Instance().IsShowing<T>())
        UIManager::Instance().OpenUI<T>();
}

// With a level table of 50 entries, level 49 still plays and level 50 gets the tip and spends no
// energy.
void MainMenu_UIView::OnPlay()
{
    PlayerDataManager& pd = PlayerDataManager::Instance();
    // Being on the level the table ends with counts as beyond it.
    if (static_cast<size_t>(pd.GetPlayerLevel()) >= ConfigManager::Instance().levelInfoDic().size()) {
        TipUI_UIView::Tip(LanguageData::GetLocalization("敬请期待。。。"));
        return;
    }
    // Nothing after this call may assume the energy is spent: the flight starts inside the
    // callback, and StartLevel only from the flight's own callback. Com() is asked again because
    // the callback can run later than the click.
    pd.freaquencyInfo().UseFrequencyToDo([this] {
        GUI_MainMenu* com = Com();
        if (!com)
            return;
        UIHelper::FlyFrquency(com->m_FrequencyCom, com->m_StarBtn->m_FrequencyLabel, [this] { StartLevel(); }, false);
    });
}

// The stage view is opened first, so it is already requested when the menu closes and StartGame
// runs.
void MainMenu_UIView::StartLevel()
{
    UIManager::Instance().OpenUI<GameStage_UIView>();
    Close();
    GameManager::Instance().StartGame(0);
}
