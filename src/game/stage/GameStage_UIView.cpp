/*
 * Wires the stage's buttons to screens and props and keeps its bars in step with the player's
 * data. OnOpen finds the top and bottom components and sets the handlers, OnShown draws the
 * current state and registers listeners that redraw single parts, and OnHidden drops them again.
 * Prop ids tie the click handlers to RefreshPropButtons: 1 is the theme button, 2 magic, 3 wash
 * and 4 tip. While LineDrawer shows a tip, presses on these four are traced but use nothing.
 */
#include "game/stage/GameStage_UIView.h"

#include <stdexcept>

#include "game/core/ModelViews.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/GameManager.h"
#include "game/level/MapManager.h"
#include "game/level/PlayerGuideManager.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerLotteryInfo.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/stage/GameViewManager.h"
#include "game/stage/LineDrawer.h"
#include "game/ui/GameBackUI_UIView.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"

VOSSIK_VIEW(GameStage_UIView, "GameStage")

using namespace GameStage;

namespace {
PlayerPropInfo& Props() { return PlayerDataManager::Instance().propInfo(); }
bool TipShowing() { return LineDrawer::Instance().TipShowing(); }
}  // namespace

void GameStage_UIView::OnOpen(const std::any&)
{
    // A wrong main component stops the opening with an exception; a top or bottom bar of another
    // type is tolerated, and its wiring and refreshes are skipped.
    auto* com = dynamic_cast<GUI_GameStage*>(MainCom());
    if (!com)
        throw std::runtime_error("GameStage_UIView: the main component is not a GUI_GameStage");
    gameStageCom = com;
    topCom = dynamic_cast<GUI_StageTopCom*>(com->m_TopCom->component());
    bottomCom = dynamic_cast<GUI_StageBottomCom*>(com->m_BottomCom->component());
    tileCom = com->m_TileCom;
    GameViewManager::Instance().OnViewInit(*com);
    if (GUI_StageTopCom* top = topCom.Get()) {
        top->m_StopBtn->onClick.Set([] {
            AnalysisController::TraceEvent("click_pause");
            ModelViews::Get().OpenPause();
        });
        top->m_CashBackBtn->onClick.Set([] { ModelViews::Get().OpenLottery(); });
        top->m_GameMode->SetSelectedIndex(PlayerDataManager::Instance().PlayerType() ? 0 : 1);
        top->m_CashBackBtn->SetVisible(true);
    }
    if (GUI_StageBottomCom* bottom = bottomCom.Get()) {
        bottom->m_WashBtn->onClick.Set([this] { OnWash(); });
        bottom->m_WashBtn->IntervalTime = 0.5f;
        bottom->m_MagicBtn->onClick.Set([this] { OnMagic(); });
        bottom->m_ThemeBtn->onClick.Set([this] { OnTheme(); });
        bottom->m_TipBtn->onClick.Set([this] { OnTip(); });
    }
    com->m_debug->SetSelectedIndex(0);
}

void GameStage_UIView::OnWash()
{
    AnalysisController::TraceEvent("click_sort");
    if (!TipShowing())
        Props().OnUseProp(3);
}

void GameStage_UIView::OnMagic()
{
    AnalysisController::TraceEvent("click_bomb");
    if (TipShowing())
        return;
    // With a count but no bomb on the board the press does nothing.
    if (Props().GetPropNum(2) <= 0 || MapManager::Instance().HasBoom())
        Props().OnUseProp(2);
}

void GameStage_UIView::OnTheme()
{
    AnalysisController::TraceEvent("click_photo");
    if (!TipShowing())
        Props().OnUseProp(1);
}

void GameStage_UIView::OnTip()
{
    AnalysisController::TraceEvent("click_hint");
    if (!TipShowing())
        Props().OnUseProp(4);
}

void GameStage_UIView::OnShown()
{
    // Messages tell only of later changes, so the current state is drawn once here and at the end
    // of the method.
    OnConisChange();
    RefreshPropButtons();
    bannerRoutine = StartRoutine(ShowBannerRoutine());
    // Drops what an earlier showing may have left, so that no message is handled twice.
    listeners.clear();
    listeners.push_back(Messenger::AddListener(MsgDefine::PropStageInfo, {*this, &GameStage_UIView::RefreshPropButtons}));
    listeners.push_back(Messenger::AddListener(MsgDefine::OnThemeChange, {*this, &GameStage_UIView::RefreshBackground}));
    listeners.push_back(Messenger::AddListener(MsgDefine::MoneyUpdate, {*this, &GameStage_UIView::OnConisChange}));
    listeners.push_back(Messenger::AddListener(MsgDefine::OnGameGuideOperate, {*this, &GameStage_UIView::RefreshGuideMode}));
    listeners.push_back(Messenger::AddListener(MsgDefine::OnLotteryRed, {*this, &GameStage_UIView::OnLotteryRed}));
    RefreshBackground();
    RefreshGuideMode();
    OnLotteryRed();
}

void GameStage_UIView::OnHidden()
{
    // Hiding the stage marks the game as over, whatever the reason for hiding.
    GameManager::Instance().IsOver = true;
    // The routine may still be waiting for a banner; left running, it could show one after the
    // stage has gone.
    StopRoutine(bannerRoutine);
    listeners.clear();
}

bool GameStage_UIView::CurrencyScreenAbove() const
{
    // A view's main component carries its layer as its sorting order.
    const int layer = static_cast<int>(Info().layer);
    for (BaseUIView* v : UIManager::Instance().ShowingViews()) {
        uikit::GComponent* com = v->MainCom();
        // A view on the stage's own layer does not count as above it; only a strictly higher
        // sorting order does.
        if (v == this || !com || com->sortingOrder() <= layer)
            continue;
        // Widgets are recognised by child name alone, so renaming one in a screen takes it out of
        // this test. A hidden widget does not count.
        for (const char* widget : {"GoldCom", "CashCom", "FrequencyCom"})
            if (uikit::GObject* w = com->GetChild(widget); w && w->visible())
                return true;
    }
    return false;
}

void GameStage_UIView::UpdateByFrame()
{
    // A screen over the stage with its own currency row (settlement, pause, shop...) would
    // stand its widgets on the top bar's title, pause button and balance: those step aside.
    GUI_StageTopCom* top = topCom.Get();
    if (!top)
        return;
    // Worked out afresh on each call, so the widgets come back by themselves once the covering
    // screen has gone.
    const bool show = !CurrencyScreenAbove();
    for (uikit::GObject* o : {static_cast<uikit::GObject*>(top->m_StopBtn), static_cast<uikit::GObject*>(top->m_LevelText),
                              static_cast<uikit::GObject*>(top->m_GoldCom)})
        if (o->visible() != show)
            o->SetVisible(show);
}

// Gives up control for a second of real time between checks and ends after one show; the next
// OnShown starts a new routine.
engine::Routine GameStage_UIView::ShowBannerRoutine()
{
    // Shown the first time the host has a banner; checked now and then once a second.
    while (!AdController::IsBannerAdReady())
        co_await engine::WaitForSecondsRealtime(1.0f);
    AdController::ShowBannerAd();
}

void GameStage_UIView::OnConisChange()
{
    GUI_StageTopCom* top = topCom.Get();
    if (!top)
        return;
    // By the player type: the coin balance, or the cash balance in the language's cash form.
    UIHelper::SetCoinCom(top->m_GoldCom, -1);
}

void GameStage_UIView::OnLotteryRed()
{
    if (GUI_StageTopCom* top = topCom.Get())
        top->m_CashBackBtn->m_Red->SetVisible(PlayerDataManager::Instance().lotteryInfo().GetLeftCount() > 0);
}

void GameStage_UIView::RefreshBackground()
{
    GameBackUI_UIView::SetGameBack("gameback",
                                   "背景" + std::to_string(PlayerDataManager::Instance().backGroundInfo().CurBackGround()));
}

void GameStage_UIView::RefreshGuideMode()
{
    if (GUI_GameStage* com = gameStageCom.Get())
        com->m_guide->SetSelectedIndex(PlayerGuideManager::Instance().InGameGuide() ? 1 : 0);
}

void GameStage_UIView::RefreshPropButtons()
{
    GUI_StageBottomCom* bottom = bottomCom.Get();
    // A PropStageInfo message may find the bar gone or disposed, so both are tested before a
    // button is touched.
    if (!bottom || bottom->isDisposed())
        return;
    uikit::Transition* flip = bottom->m_ThemeBtn->m_Flip;
    if (Props().PropIsUnLock(1)) {
        // A running flip is left alone, so a refresh does not start it over.
        if (!flip->playing())
            flip->Play(-1, 3.0f);
    } else {
        flip->Stop();
    }
    RefreshPropButton(*bottom->m_ThemeBtn, 1);
    RefreshPropButton(*bottom->m_MagicBtn, 2);
    RefreshPropButton(*bottom->m_WashBtn, 3);
    RefreshPropButton(*bottom->m_TipBtn, 4);
}

void GameStage_UIView::RefreshPropButton(GUI_BottomBtn& button, int32_t id)
{
    button.m_guide->SetSelectedIndex(0);
    // A locked prop shows its lock only: the other marks are put back to page 0, as an earlier
    // refresh may have set them, and the count text is left as it was.
    if (!Props().PropIsUnLock(id)) {
        button.m_free->SetSelectedIndex(0);
        button.m_canUse->SetSelectedIndex(0);
        button.m_Lock->SetSelectedIndex(1);
        return;
    }
    button.m_Lock->SetSelectedIndex(0);
    const int32_t count = Props().GetPropNum(id);
    button.m_num->SetText(std::to_string(count));
    button.m_free->SetSelectedIndex(count < 1 ? 1 : 0);
    button.m_canUse->SetSelectedIndex(0);
    // Magic with a count of 2 and no bomb on the board is blocked, matching OnMagic; with a count
    // of 0 only a showing tip blocks it. Id 4 is not blocked here. Board and tip state are read at
    // refresh time, so a change in them shows at the next refresh.
    bool blocked = false;
    if (id == 1 || id == 3)
        blocked = TipShowing();
    else if (id == 2)
        blocked = TipShowing() || (!MapManager::Instance().HasBoom() && count >= 1);
    // Despite its name, m_canUse goes to page 1 for a button that cannot be used.
    if (blocked)
        button.m_canUse->SetSelectedIndex(1);
}
