/*
 * Presents the result of a level and, after a win, pays its rewards and plays them out step by
 * step. OnOpen stores the result and wires the buttons, then OnShown picks the page and hands over
 * to ShowWin or ShowLose. A win starts SettleRoutine, which opens the reward screens one at a time
 * and unlocks the buttons at its end; a loss unlocks them at once. The button handlers share the
 * onSettlementAni lock, and answers that arrive later find the view again through Showing.
 */
#include "game/screens/ingame/SettlementUI_UIView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "game/config/ConfigManager.h"
#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"
#include "game/infra/Format.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/GameManager.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/CashInfo.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PigBankInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/playerdata/SoundController.h"
#include "game/playerdata/StarBoxInfo.h"
#include "game/screens/ingame/InGameScreens.h"
#include "game/screens/menu/GetThemeUI_UIView.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/screens/menu/OpenBoxUI_UIView.h"
#include "game/screens/menu/PiggyBankUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/Transition.h"

VOSSIK_VIEW(SettlementUI_UIView, "Menu")

using namespace Menu;
using engine::WaitForSeconds;

namespace {

// Null when the level table has no record for the current LevelId. The callers then go on with no
// stars, theme 0 and a map count of 0.
const XlsxInfo::LevelInfo* PlayedLevel()
{
    return ConfigManager::Instance().levelInfoDic().Find(GameManager::Instance().LevelId);
}

int32_t MapCount(const XlsxInfo::LevelInfo* level)
{
    return level ? static_cast<int32_t>(level->map.size()) : 0;
}

// The tween's 0.2 s matches the wait in SettleRoutine after the panels fill, so the routine moves
// on when the bars have arrived.
void SetBar(uikit::GProgressBar* bar, double value, bool ani)
{
    if (!bar)
        return;
    if (ani)
        bar->TweenValue(value, 0.2f);
    else
        bar->SetValue(value);
}

// The settlement while it shows, for what answers later (a server's energy, an advert's reward):
// such callbacks keep no pointer to the view.
SettlementUI_UIView* Showing()
{
    // Checked before Instance, since a late answer may come when there is no UIManager to ask.
    if (!UIManager::HasInstance())
        return nullptr;
    return UIManager::Instance().GetShowingUI<SettlementUI_UIView>();
}

}  // namespace

void SettlementUI_UIView::OnOpen(const std::any& data)
{
    settlementType = ingamescreens::SettlementOf(data);
    Dbg::LogWarning("game settlement" + std::to_string(static_cast<int>(settlementType)));
    auto* com = dynamic_cast<GUI_SettlementUI*>(MainCom());
    if (!com || !com->m_Main)
        throw std::runtime_error("SettlementUI_UIView: the main component is not a GUI_SettlementUI with a Main");
    // Kept as handles because routine steps and language changes may come when the panel is gone;
    // those places test for null before they use it.
    mainPanel = com->m_Main;
    taskCom = com->m_Main->m_TaskCom;
    GUI_SettlementUIMain& main = *com->m_Main;
    main.m_MainMenu->onClick.Set([this] { OnHome(); });
    main.m_NextLevel->onClick.Set([this] { NextLevel(); });
    main.m_ReplayBtn->onClick.Set([this] { OnReplay(); });
    main.m_ReviveBtn->onClick.Set([this] { OnRevive(); });
    LoadCashEffect();
    main.m_NextLevel->IntervalTime = 2.0f;
    main.m_ReplayBtn->IntervalTime = 2.0f;
}

void SettlementUI_UIView::OnShown()
{
    moneyListener = Messenger::AddListener(MsgDefine::MoneyUpdate, engine::Delegate(*this, &SettlementUI_UIView::RefreshCoins));
    auto* com = dynamic_cast<GUI_SettlementUI*>(MainCom());
    UIHelper::SetCoinCom(com->m_CashCom, -1);
    UIHelper::SetFrquencyCom(com->m_FrequencyCom);
    // Locks the buttons before either branch runs. ShowLose opens them again on its last line,
    // SettleRoutine only after the whole reward sequence.
    SetOnSettlementAni(true);
    boxToOpen = false;
    // Stays 0 when the level has no record, which sends SettleRoutine down its path without stars.
    starCount = 0;
    GUI_SettlementUIMain& main = *mainPanel;
    // Hidden until SettleRoutine shows the earned ones just before the pop-in plays.
    for (uikit::GImage* star : {main.m_Star1, main.m_Star2, main.m_Star3})
        star->SetVisible(false);
    // A win sets no page on m_win and so relies on the one a fresh component starts with. Both
    // losses select page 1 there, and m_loseType then tells the bomb (1) from the timeout (0).
    switch (settlementType) {
    case GameSettlementEnum::Win: ShowWin(); break;
    case GameSettlementEnum::Lose_Boom:
        main.m_win->SetSelectedIndex(1);
        main.m_loseType->SetSelectedIndex(1);
        ShowLose();
        break;
    case GameSettlementEnum::Lose_TimeDown:
        main.m_win->SetSelectedIndex(1);
        main.m_loseType->SetSelectedIndex(0);
        ShowLose();
        break;
    }
}

void SettlementUI_UIView::OnHidden()
{
    moneyListener.Reset();
    // The routine works on this view's panel between its waits, so it must not resume once the
    // screen is hidden.
    StopRoutine(settleRoutine);
    // The rain's engine object is not part of the component: it goes with the screen.
    if (engine::GameObject* rain = cashEffect.Get())
        rain->Destroy();
    cashEffect.Reset();
}

void SettlementUI_UIView::UpdateBySecond()
{
    if (auto* com = dynamic_cast<GUI_SettlementUI*>(MainCom()))
        UIHelper::SetFrquencyCom(com->m_FrequencyCom);
}

void SettlementUI_UIView::OnLanguage()
{
    GUI_SettlementUIMain* main = mainPanel.Get();
    if (!main)
        return;
    UIExtension::SetLang(main->m_ReviveBtn->m_RevialText, "Menu");
    UIExtension::SetLang(main->m_CashIcon, "Menu");
    UIExtension::SetLang(main->m_ReplayBtn->m_ContinueText, "Menu");
    UIExtension::SetLang(main->m_VictoryLabel, "Menu");
    UIExtension::SetLang(main->m_NextLevel->m_ContinueText, "Menu");
    UIExtension::SetLang(main->m_LoseText, "Menu");
    // The captions the layout adds: the ribbons' titles.
    for (const char* name : {"WinTitle", "LoseTitle"})
        if (uikit::GObject* o = main->GetChild(name))
            UIExtension::SetLang(o, "Menu");
}

void SettlementUI_UIView::SetOnSettlementAni(bool running)
{
    // The lock works twice: the flag makes the handlers return, and the touch state keeps the
    // buttons from taking the press at all. The flag is stored even when the panel is gone.
    onSettlementAni = running;
    if (GUI_SettlementUIMain* main = mainPanel.Get())
        for (uikit::GObject* b : std::initializer_list<uikit::GObject*>{main->m_MainMenu, main->m_NextLevel,
                                                                        main->m_ReplayBtn, main->m_ReviveBtn})
            b->SetTouchable(!running);
}

void SettlementUI_UIView::RefreshCoins()
{
    if (auto* com = dynamic_cast<GUI_SettlementUI*>(MainCom()))
        UIHelper::SetCoinCom(com->m_CashCom, -1);
}

void SettlementUI_UIView::LoadCashEffect()
{
    GUI_EffectCom* effect = mainPanel->m_EffectCom;
    // An effect left from an earlier open is destroyed first; otherwise the handle would be
    // overwritten and nothing here could remove the old object.
    if (engine::GameObject* old = cashEffect.Get())
        old->Destroy();
    cashEffect = engine::Handle<engine::GameObject>(UIHelper::LoadModel_Effect(
        effect, LanguageData::GetLocalization("美元飘落特效"), engine::Vec3(500, 200, 0), 1000));
    // Loaded at open but kept hidden; ShowWin reveals it only when the level earns a cash reward.
    effect->SetVisible(false);
}

void SettlementUI_UIView::ShowWin()
{
    GUI_SettlementUIMain& main = *mainPanel;
    SoundController::Instance().PlaySound(8);
    const int32_t id = GameManager::Instance().LevelId;
    UIExtension::SetLangFormat(main.m_LevelText, std::to_string(id));
    PlayerDataManager& pd = PlayerDataManager::Instance();
    if (pd.PlayerType()) {
        const CashInfo& cash = pd.cashInfo();
        // Counted from the level just played: with the next award at level 12, finishing level 10
        // leaves 2.
        const int32_t levelsLeft = cash.NextAwardId() - id;
        // Tested before levelsLeft, so a level that pays out shows its amount and the cash rain
        // even if a later award is also known.
        if (cash.CanGetReward(id)) {
            main.m_winType->SetSelectedIndex(1);
            main.m_CashText->SetText("+" + cash.MissionAward(id));
            main.m_EffectCom->SetVisible(true);
        } else if (levelsLeft > 0) {
            main.m_winType->SetSelectedIndex(0);
            UIExtension::SetLangFormat(main.m_TipText, std::to_string(levelsLeft));
        } else {
            // No later cash-back level is known (no server answer yet): no count to show.
            main.m_winType->SetSelectedIndex(2);
        }
    } else {
        main.m_winType->SetSelectedIndex(2);
    }
    const std::string event = "Level_" + std::to_string(id);
    // Levels 1 to 4 send only the event, 5 to 20 show an interstitial and send the event, and from
    // 21 on only the interstitial remains. The per-level event names therefore stop at Level_20.
    if (id < 5) {
        AnalysisController::TraceEvent(event);
    } else if (id <= 20) {
        AdController::ShowInterstitialAd("_LevelUp");
        AnalysisController::TraceEvent(event);
    } else {
        AdController::ShowInterstitialAd("_LevelUp");
    }
    if (const XlsxInfo::LevelInfo* level = PlayedLevel()) {
        const int32_t score = GameManager::Instance().Score;
        // Each threshold at or below the score earns a star, so an exact hit counts: thresholds
        // 100, 200 and 300 with a score of 250 give 2.
        starCount = static_cast<int32_t>(
            std::count_if(level->star.begin(), level->star.end(), [score](int32_t t) { return t <= score; }));
    }
    // The three panels are drawn before the routine pays anything, with their bars set at once.
    // They show the old totals, from which the later tween can grow.
    ShowBoxProgress(false);
    ShowPiggyProgress(false);
    ShowTaskProgress(false);
    // The handle is kept so that OnHidden can stop the sequence halfway.
    settleRoutine = StartRoutine(SettleRoutine());
}

// Shows the reason for the loss and the current box and piggy-bank totals. Nothing is paid and no
// routine runs, so the buttons open straight away.
void SettlementUI_UIView::ShowLose()
{
    GUI_SettlementUIMain& main = *mainPanel;
    SoundController::Instance().PlaySound(4);
    UIExtension::SetLangFormat(main.m_LevelText, std::to_string(GameManager::Instance().LevelId));
    main.m_TipTextLose->SetText(LanguageData::GetLocalization(settlementType == GameSettlementEnum::Lose_TimeDown
                                                                  ? "时间到了（结算失败描述）"
                                                                  : "炸弹爆炸（结算失败描述）"));
    ShowBoxProgress(false);
    ShowPiggyProgress(false);
    SetOnSettlementAni(false);
}

// Runs the win from payout to unlocked buttons. It polls for the screens it opens instead of being
// called back, so each stage starts only when the screen before it is no longer showing.
engine::Routine SettlementUI_UIView::SettleRoutine()
{
    // 1. Pay the level's rewards into the piggy bank, the star boxes and the tasks.
    const XlsxInfo::LevelInfo* level = PlayedLevel();
    // Level and theme are read once at the start, so the later steps still refer to the level that
    // was won, however long the player stays on the reward screens.
    const int32_t levelId = GameManager::Instance().LevelId;
    const int32_t theme = level ? level->theme : 0;
    PlayerDataManager& pd = PlayerDataManager::Instance();
    // The piggy bank, stars and tasks are all paid before the first wait, so leaving during the
    // animation does not cost the player these rewards.
    pd.pigBankData().OnSettleMent();
    const bool box = pd.starBoxInfo().OnSettlement();
    const bool task = pd.playerTaskInfo().OnSettlement(MapCount(level));
    // Both results are taken into locals first. Joining the two calls directly with || would skip
    // the task settlement whenever a box is ready.
    boxToOpen = box || task;
    co_await WaitForSeconds(0.8f);

    if (starCount == 0) {
        // 2. No star: straight to the panels.
        ShowPiggyProgress(true);
        ShowTaskProgress(true);
        co_await WaitForSeconds(0.2f);
    } else {
        // 2. The earned stars pop in, each with its sound.
        GUI_SettlementUIMain& main = *mainPanel;
        uikit::GImage* stars[] = {main.m_Star1, main.m_Star2, main.m_Star3};
        const char* labels[] = {"First", "Second", "Third"};
        // Old hooks are dropped because sounds are attached only for earned stars; a leftover hook
        // would play a sound for a star that stays hidden.
        main.m_UIEffect->ClearHooks();
        for (int i = 0; i < 3; ++i) {
            stars[i]->SetVisible(i < starCount);
            if (i < starCount)
                main.m_UIEffect->SetHook(labels[i], [] { SoundController::Instance().PlaySound(6); });
        }
        main.m_UIEffect->Play();
        // Waits 0.167 s per earned star, so two stars take about 0.33 s before they take off.
        co_await WaitForSeconds(static_cast<float>(starCount) * 0.167f);
        // 3. They fly into the box panel.
        co_await WaitForSeconds(FlyStarEffects() + 0.1f);
        // 4. The panels fill up.
        ShowBoxProgress(true);
        ShowPiggyProgress(true);
        ShowTaskProgress(true);
        co_await WaitForSeconds(0.2f);
    }
    // 5-6. A star box or a task reward is ready: its screen, until it closes.
    UIManager& ui = UIManager::Instance();
    if (boxToOpen) {
        co_await WaitForSeconds(0.5f);
        ui.OpenUI<OpenBoxUI_UIView>(settlementType);
    }
    // Passes straight through when no box was opened. Otherwise it looks every half second, so the
    // sequence resumes up to 0.5 s after the screen closes.
    while (ui.IsShowing<OpenBoxUI_UIView>())
        co_await WaitForSeconds(0.5f);
    // 7-8. The piggy bank, when it holds enough to be offered.
    ShowTaskProgress(false);
    // Redrawn without a tween, so any change made while the box screen was open shows at once.
    ShowBoxProgress(false);
    // The offer starts at PigBankVal1, while the panel's bar measures against PigBankVal2, so the
    // bar need not be full for the screen to open.
    if (pd.pigBankData().GetContainsCoinsNum() >= GameConfig::PigBankVal1) {
        co_await WaitForSeconds(0.3f);
        ui.OpenUI<PiggyBankUI_UIView>();
    }
    while (ui.IsShowing<PiggyBankUI_UIView>())
        co_await WaitForSeconds(0.5f);
    ShowPiggyProgress(false);
    // 9. The level's background.
    if (theme > 0) {
        // A theme of 0 means no level record or no background, and the step is skipped. The loop
        // below waits in case the unlock brings up the theme screen.
        pd.backGroundInfo().OnUnlockBack(theme);
        while (ui.IsShowing<GetThemeUI_UIView>())
            co_await WaitForSeconds(0.5f);
    }
    // 10. The rating prompt once, then the buttons.
    if (levelId > 6)
        pd.CheckForScoreGame();
    // Fetched again through the handle, as the panel may have gone during the waits above.
    if (GUI_SettlementUIMain* main = mainPanel.Get())
        main->m_ButtonShow->Play();
    SetOnSettlementAni(false);
    // Makes the money displays read their values again, this screen's own included through
    // RefreshCoins.
    Messenger::Broadcast(MsgDefine::MoneyUpdate);
}

void SettlementUI_UIView::ShowBoxProgress(bool ani)
{
    GUI_SettlementUIMain* main = mainPanel.Get();
    if (!main)
        return;
    GUI_ProgressCom& p = *main->m_BoxProgress;
    const int32_t c = PlayerDataManager::Instance().starBoxInfo().StarShowNum();
    p.m_icon->SetURL(GetItemUrl("大礼盒"));
    p.m_InfoText->SetText(std::to_string(c) + "/" + std::to_string(GameConfig::BoxOpenStar));
    // The bar takes a percentage, and 100.0 keeps the division out of integers: 15 stars towards a
    // target of 20 give 75.
    SetBar(p.m_Progress, c * 100.0 / GameConfig::BoxOpenStar, ani);
}

void SettlementUI_UIView::ShowPiggyProgress(bool ani)
{
    GUI_SettlementUIMain* main = mainPanel.Get();
    if (!main)
        return;
    GUI_ProgressCom& p = *main->m_PigBankProgress;
    const int32_t c = PlayerDataManager::Instance().pigBankData().GetContainsCoinsNum();
    p.m_InfoText->SetText(std::to_string(c) + "/" + std::to_string(GameConfig::PigBankVal2));
    p.m_icon->SetURL(GetItemUrl("箱子"));
    SetBar(p.m_Progress, c * 100.0 / GameConfig::PigBankVal2, ani);
}

void SettlementUI_UIView::ShowTaskProgress(bool ani)
{
    GUI_TaskProgressCom* t = taskCom.Get();
    if (!t)
        return;
    TaskUtil& task = PlayerDataManager::Instance().playerTaskInfo().ChooseSettlemtTask(MapCount(PlayedLevel()));
    const XlsxInfo::TaskInfo* record = task.GetConfigInfo();
    t->m_icon->SetURL(GetItemUrl(task.taskType == 1 ? "任务图标1" : "任务图标2"));
    // Without a task record there is no target or reward to read, so the texts are emptied and the
    // bar is set to 0 at once.
    if (!record) {
        t->m_TaskDesc->SetText({});
        t->m_TaskProgress->SetText({});
        t->m_GoldNum->SetText({});
        SetBar(t->m_ProgressBar, 0, false);
        return;
    }
    t->m_TaskDesc->SetText(fmtx::Format(LanguageData::GetLocalization(record->desc), record->target));
    int32_t propId = -1, count = 0;
    task.GetAwardInfo(propId, count);
    // The coin icon is the fallback, used when the reward has no positive prop id or the prop
    // table lacks that id.
    std::string awardIcon = "金币";
    if (propId > 0)
        if (const XlsxInfo::PropInfo* prop = ConfigManager::Instance().propInfoDic().Find(propId))
            awardIcon = prop->icon;
    t->m_awardIcon->SetURL(GetItemUrl(awardIcon));
    t->m_GoldNum->SetText("+" + std::to_string(count));
    t->m_TaskProgress->SetText(std::to_string(task.progress) + "/" + std::to_string(record->target));
    // The check on target avoids a division by zero for a record without a goal.
    SetBar(t->m_ProgressBar, record->target > 0 ? task.progress * 100.0 / record->target : 0, ani);
}

// Returns the time in seconds until the last star lands, which SettleRoutine waits out. All
// positions are in the box panel's coordinates, since the flight images belong to it.
float SettlementUI_UIView::FlyStarEffects()
{
    GUI_SettlementUIMain& main = *mainPanel;
    GUI_ProgressCom& box = *main.m_BoxProgress;
    uikit::GImage* stars[] = {main.m_Star1, main.m_Star2, main.m_Star3};
    uikit::GImage* flights[] = {box.m_StarEffect1, box.m_StarEffect2, box.m_StarEffect3};
    const engine::Vec2 to{box.m_StarEffectPos->x(), box.m_StarEffectPos->y()};
    float longest = 0;
    for (int i = 0; i < 3; ++i) {
        uikit::GImage& star = *stars[i];
        uikit::GImage& fly = *flights[i];
        // Centre on centre (the flight images are anchored at their middle).
        const engine::Vec2 from = star.TransformPoint({star.width() / 2, star.height() / 2}, &box);
        // An image anchored at its pivot is placed by its centre; any other is placed by its top
        // left corner, so half its size is taken off.
        fly.SetPosition(fly.pivotAsAnchor() ? from : engine::Vec2{from.x - fly.width() / 2, from.y - fly.height() / 2});
        fly.SetScale(1, 1);
        fly.SetVisible(i < starCount);
        if (i >= starCount)
            continue;
        const engine::Vec2 start{fly.x(), fly.y()};
        const float distance = std::hypot(to.x - start.x, to.y - start.y);
        // The speed is fixed, so stars farther away land later: 650 units take 0.5 s, 1300 take 1
        // s.
        const float duration = distance / StarFlySpeed;
        longest = std::max(longest, duration);
        const float s = i == 1 ? 0.7f : 0.8f;
        fly.TweenScale({s, s}, duration);
        // The tween's end may come after the image is gone, so the callback holds a handle and
        // tests it.
        engine::Handle<uikit::GObject> h(&fly);
        fly.TweenMove(to, duration).OnComplete([h] {
            if (h)
                h->SetVisible(false);
        });
    }
    return longest;
}

// --- the buttons ---------------------------------------------------------------------------

void SettlementUI_UIView::OnHome()
{
    if (onSettlementAni)
        return;
    UIManager::Instance().ClearAll();
    UIManager::Instance().OpenUI<MainMenu_UIView>();
}

void SettlementUI_UIView::NextLevel()
{
    if (onSettlementAni)
        return;
    AnalysisController::TraceEvent("click_next");
    PlayerDataManager& pd = PlayerDataManager::Instance();
    // When the player's level has reached the number of configured levels there is nothing further
    // to load; a notice appears, no energy is asked for and the screen stays.
    if (pd.GetPlayerLevel() >= static_cast<int32_t>(ConfigManager::Instance().levelInfoDic().size())) {
        TipUI_UIView::Tip(LanguageData::GetLocalization("敬请期待。。。"));
        return;
    }
    // The answer may come later, so the callback captures nothing and looks the screen up again;
    // if it has closed meanwhile, no level starts.
    pd.freaquencyInfo().UseFrequencyToDo([] {
        SettlementUI_UIView* v = Showing();
        if (!v)
            return;
        auto* com = dynamic_cast<GUI_SettlementUI*>(v->MainCom());
        UIHelper::FlyFrquency(com->m_FrequencyCom, v->MainPanel()->m_NextLevel->m_Label, [] {
            GameManager::Instance().NextGame();
            // Looked up a second time, because the screen may also have closed during the energy's
            // flight.
            if (SettlementUI_UIView* s = Showing())
                s->Close();
        }, false);
    });
}

void SettlementUI_UIView::OnReplay()
{
    if (onSettlementAni)
        return;
    AnalysisController::TraceEvent("click_restart");
    // Takes the same two-step path as NextLevel: energy first, then the flight, and only at its
    // end the advert, the restart and the close.
    PlayerDataManager::Instance().freaquencyInfo().UseFrequencyToDo([] {
        SettlementUI_UIView* v = Showing();
        if (!v)
            return;
        auto* com = dynamic_cast<GUI_SettlementUI*>(v->MainCom());
        UIHelper::FlyFrquency(com->m_FrequencyCom, v->MainPanel()->m_Label, [] {
            AdController::ShowInterstitialAd("_RePlayGame");
            GameManager::Instance().RePlayGame();
            if (SettlementUI_UIView* s = Showing())
                s->Close();
        }, true);
    });
}

void SettlementUI_UIView::OnRevive()
{
    if (onSettlementAni)
        return;
    AnalysisController::TraceEvent("click_dead_continue");
    AdController::ShowRewardedAd([] {
        SettlementUI_UIView* v = Showing();
        if (!v)
            return;
        // The reason for the loss is read from the view before it closes, as the revive depends on
        // it.
        GameManager::Instance().OnRevive(v->SettlementType());
        v->Close();
    }, "_Settlement");
}
