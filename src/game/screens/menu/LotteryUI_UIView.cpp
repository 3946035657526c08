/*
 * Runs the prize wheel. Try shows an advert, OnRewarded notes the winning slot and claims the
 * prize from the server, and SpinRoutine turns the wheel to that slot, lights it and flies the
 * prize to its widget. The prize is settled before the wheel moves, so the spin only displays it.
 * While idle is false, the watch button, closing and the energy refresh are held back. targetSlot
 * counts from 1, with -1 for none, whereas slots and Highlight count from 0.
 */
#include "game/screens/menu/LotteryUI_UIView.h"

#include <cmath>
#include <string>

#include "game/config/ConfigManager.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/localisation/LanguageData.h"
#include "game/net/NetManager.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerLotteryInfo.h"
#include "game/screens/menu/ScreenViews.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/Transition.h"
#include "uikit/Tween.h"

VOSSIK_VIEW(LotteryUI_UIView, "Menu")

namespace {
PlayerLotteryInfo& Lottery() { return PlayerDataManager::Instance().lotteryInfo(); }
}  // namespace

Menu::GUI_LotteryUI* LotteryUI_UIView::Main() const { return dynamic_cast<Menu::GUI_LotteryUI*>(MainCom()); }

void LotteryUI_UIView::OnOpen(const std::any&)
{
    auto* ui = Main();
    if (!ui)
        return;
    ui->m_CloseBtn->onClick.Set([this] { CloseRequest(); });
    ui->m_WatchBtn->onClick.Set([this] { Try(); });
    slots.clear();
    // item_1 goes to slots[0]. A missing child still takes a place as an empty handle, so the
    // later numbers keep matching their positions.
    for (int n = 1; n <= 8; ++n)
        slots.emplace_back(dynamic_cast<uikit::GComponent*>(ui->m_Draw->GetChild("item_" + std::to_string(n))));
    // The opening transition ends later, when the label may be gone, so its callback holds a
    // handle.
    engine::Handle<uikit::GObject> label(ui->m_Draw->m_Label);
    ui->m_Open->Play([label] {
        if (auto* l = label.Get())
            l->SetVisible(false);
    });
}

void LotteryUI_UIView::OnShown()
{
    AnalysisController::TraceEvent("click_lottery");
    auto* ui = Main();
    if (!ui)
        return;
    UIHelper::SetCoinCom(ui->m_CashCom, -1);
    UIHelper::SetFrquencyCom(ui->m_FrequencyCom);
    targetSlot = -1;
    idle = true;
    FillWheel();
    Highlight(-1);
    SetIdle(true);
}

void LotteryUI_UIView::FillWheel()
{
    for (const auto& info : ConfigManager::Instance().lotteryInfoDic()) {
        // Table ids start at 1, so id 1 fills slot 0. A row beyond the wheel is skipped: with 8
        // slots, id 9 gives index 8.
        const int index = info.id - 1;
        if (index < 0 || index >= static_cast<int>(slots.size()))
            continue;
        auto* item = dynamic_cast<Menu::GUI_DrawItemCom*>(slots[index].Get());
        if (!item)
            continue;
        // A row without cash is an energy prize; FlyPrize makes the same distinction to pick the
        // icon and its destination.
        if (info.cash <= 0) {
            item->m_icon->SetURL(GetItemUrl("体力"));
            item->m_value->SetText(std::to_string(info.strength));
        } else {
            UIExtension::SetLang(item->m_icon, "Menu");
            item->m_value->SetText(LanguageData::ConvertCashToLanguage(info.cash, false));
        }
    }
}

void LotteryUI_UIView::Highlight(int index)
{
    if (Disposed())
        return;
    // Writes every slot, so at most one stays lit, and -1 matches none and clears them all.
    for (int i = 0; i < static_cast<int>(slots.size()); ++i)
        if (auto* item = dynamic_cast<Menu::GUI_DrawItemCom*>(slots[i].Get()))
            item->m_selectstate->SetSelectedIndex(i == index ? 1 : 0);
}

// No field stores the lit slot, so it is read back from the items; -1 means none is lit.
int LotteryUI_UIView::Highlighted() const
{
    for (int i = 0; i < static_cast<int>(slots.size()); ++i)
        if (auto* item = dynamic_cast<Menu::GUI_DrawItemCom*>(slots[i].Get()); item && item->m_selectstate->selectedIndex() == 1)
            return i;
    return -1;
}

void LotteryUI_UIView::SetIdle(bool flag)
{
    idle = flag;
    auto* ui = Main();
    if (!ui)
        return;
    const int left = Lottery().GetLeftCount();
    // The button needs both an idle wheel and a try left, so ending a spin does not enable it once
    // the last try is used.
    const bool usable = idle && left > 0;
    ui->m_WatchBtn->SetTouchable(usable);
    ui->m_WatchBtn->SetGrayed(!usable);
    UIExtension::SetLangFormat(ui->m_WatchBtn->m_RestartText, std::to_string(left), std::to_string(Lottery().GetMaxCount()));
    // Depends on the tries alone, so a spin in progress does not show the state for having none
    // left.
    ui->m_state->SetSelectedIndex(left <= 0 ? 1 : 0);
}

void LotteryUI_UIView::CloseRequest()
{
    // A close during a spin is ignored, so the prize can finish its display.
    if (!idle)
        return;
    Highlight(-1);
    if (auto* ui = Main()) {
        // Puts the wheel upright and its label back, so the next opening starts from the same
        // picture.
        ui->m_Draw->SetRotation(0);
        ui->m_Draw->m_Label->SetVisible(true);
    }
    Close();
}

void LotteryUI_UIView::Try()
{
    AnalysisController::TraceEvent("click_lottery_video");
    // Checked before the advert, so nobody watches one without a try left.
    if (Lottery().GetLeftCount() <= 0) {
        TipUI_UIView::Tip(GetLang("次数不足!"));
        return;
    }
    AdController::ShowRewardedAd(
        [] {
            if (auto* v = menuscreens::LiveView<LotteryUI_UIView>())
                v->OnRewarded();
        },
        "_OnDraw");
}

void LotteryUI_UIView::OnRewarded()
{
    // Removes the light of the previous win before the next spin.
    Highlight(-1);
    // The server's next prize, read before the claim moves it on.
    targetSlot = Lottery().GetCurAwardIdx() + 1;
    NetManager::Instance().ClaimWheelReward(
        [] {
            // The view may be hidden when the claim is answered. The prize is claimed all the
            // same, and only its animation is left out.
            if (auto* v = menuscreens::LiveView<LotteryUI_UIView>(); v && v->IsShowing)
                v->spin = v->StartRoutine(v->SpinRoutine());
        },
        nullptr);
}

engine::Routine LotteryUI_UIView::SpinRoutine()
{
    SetIdle(false);
    if (auto* ui = Main()) {
        auto* wheel = ui->m_Draw;
        // Drops the full turns of the last spin without a visible jump: 1755 degrees becomes 315.
        // Otherwise the wheel would start near its last end angle and hardly turn.
        wheel->SetRotation(std::fmod(wheel->rotation(), 360.0f));
        // The end angle is absolute and falls by one SlotDegrees for each slot further on. If
        // SlotDegrees were 45, slot 3 would stop 135 degrees short of SpinTurns.
        uikit::GTween::To(wheel->rotation(), SpinTurns - targetSlot * SlotDegrees, SpinSeconds)
            .SetTarget(wheel, uikit::TweenProp::Rotation)
            .SetEase(uikit::EaseType::QuintInOut);
    }
    // The routine waits out the time and does not listen for the tween's end, so both have to use
    // SpinSeconds.
    co_await engine::WaitForSeconds(SpinSeconds);
    // The view may have been disposed of during the wait, and then there is no wheel left to
    // light.
    if (Disposed())
        co_return;
    // From counting at 1 to counting at 0: targetSlot 3 lights slots[2].
    Highlight(targetSlot - 1);
    co_await engine::WaitForSeconds(1.0f);
    FlyPrize();
    co_await engine::WaitForSeconds(0.5f);
    SetIdle(true);
    // Sent after the 0.5 s flight, so the balances change when the icon has arrived and not
    // before.
    Messenger::Broadcast(MsgDefine::MoneyUpdate);
    if (auto* ui = Main())
        UIHelper::SetCoinCom(ui->m_CashCom, -1);
}

void LotteryUI_UIView::FlyPrize()
{
    auto* ui = Main();
    const auto* info = ConfigManager::Instance().lotteryInfoDic().Find(targetSlot);
    if (!ui || !info)
        return;
    auto* fly = ui->m_FlyIcon;
    // From the lit slot under the pointer to the widget whose balance the prize adds to.
    const bool onWheel = targetSlot >= 1 && targetSlot <= static_cast<int>(slots.size());
    // The range check keeps a targetSlot of -1 or one past the wheel from indexing slots. Without
    // a usable slot the icon starts from the wheel itself.
    auto* slot = onWheel ? dynamic_cast<Menu::GUI_DrawItemCom*>(slots[targetSlot - 1].Get()) : nullptr;
    uikit::GObject* from = slot ? static_cast<uikit::GObject*>(slot->m_icon) : ui->m_Draw;
    uikit::GComponent* to = info->cash <= 0 ? static_cast<uikit::GComponent*>(ui->m_FrequencyCom) : ui->m_CashCom;
    // Subtracting half the icon's size centres it on the source: for a centre at (300, 200) and an
    // icon of 80 by 60, the start is (260, 170).
    const engine::Vec2 start = ui->RootToLocal(from->LocalToRoot({from->width() / 2, from->height() / 2})) -
                               engine::Vec2{fly->width() / 2, fly->height() / 2};
    const engine::Vec2 end = ui->RootToLocal(to->LocalToRoot({0, 0}));
    fly->SetPosition(start);
    fly->SetVisible(true);
    if (info->cash <= 0)
        fly->SetURL(GetItemUrl("体力"));
    else
        UIExtension::SetLang(fly, "Menu");
    // The flight can outlive the screen, so the callback tests a handle before it hides the icon.
    engine::Handle<uikit::GObject> handle(fly);
    fly->TweenMove(end, 0.5f).OnComplete([handle] {
        if (auto* f = handle.Get())
            f->SetVisible(false);
    });
}

void LotteryUI_UIView::UpdateBySecond()
{
    // Skipped during a spin, so the energy widget does not show the prize before it lands.
    if (!idle)
        return;
    if (auto* ui = Main())
        UIHelper::SetFrquencyCom(ui->m_FrequencyCom);
}

void LotteryUI_UIView::OnLanguage()
{
    auto* ui = Main();
    if (!ui)
        return;
    UIExtension::SetLang(ui->m_Title, "Menu");
    UIExtension::SetLang(ui->m_Tip, "Menu");
}

void LotteryUI_UIView::OnHidden()
{
    // A stopped spin never reaches its own SetIdle(true); OnShown sets idle again at the next
    // showing.
    if (spin.Running())
        StopRoutine(spin);
    // A spin stopped above may not have sent its own message yet, so listeners are told here to
    // refresh their balances.
    Messenger::Broadcast(MsgDefine::MoneyUpdate);
}
