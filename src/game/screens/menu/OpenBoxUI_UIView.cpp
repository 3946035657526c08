/*
 * Shows the rewards that are ready and pays them out. OnShown starts the opening animation and
 * fills the gift list from ReadyOffer at the same time, so the gifts are in place when the box
 * opens. Taking them goes through Pay, which does not use the list but asks the star box and task
 * data again, so it pays what is ready at that moment.
 */
#include "game/screens/menu/OpenBoxUI_UIView.h"

#include <algorithm>
#include <string>

#include "game/config/ConfigManager.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/playerdata/StarBoxInfo.h"
#include "game/screens/menu/ScreenViews.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/Transition.h"

VOSSIK_VIEW(OpenBoxUI_UIView, "Menu")

Menu::GUI_OpenBoxUI* OpenBoxUI_UIView::Main() const { return dynamic_cast<Menu::GUI_OpenBoxUI*>(MainCom()); }

// Only reads, claiming nothing. A box award of 3, 1, 5, 2 and a task award of two of prop 3 merge
// into (3, 3) and (5, 2).
OpenBoxUI_UIView::Offer OpenBoxUI_UIView::ReadyOffer()
{
    Offer offer;
    auto add = [&offer](int32_t prop, int32_t count) {
        auto it = std::find_if(offer.props.begin(), offer.props.end(), [prop](const auto& e) { return e.first == prop; });
        if (it == offer.props.end())
            offer.props.emplace_back(prop, count);
        else
            it->second += count;
    };
    auto& pd = PlayerDataManager::Instance();
    if (pd.starBoxInfo().CanGetBox())
        if (const auto* box = ConfigManager::Instance().boxInfoDic().Find(pd.starBoxInfo().BoxToOpen())) {
            // The award is a flat list of prop id and count in turn. Testing i + 1 against the
            // size skips an odd last entry and also holds for an empty list, where size() - 1
            // would wrap around.
            for (size_t i = 0; i + 1 < box->award.size(); i += 2)
                add(box->award[i], box->award[i + 1]);
            offer.coins += box->coin;
        }
    auto& tasks = pd.playerTaskInfo();
    if (tasks.CanGetTaskAward())
        for (TaskUtil* line : {&tasks.Line1(), &tasks.Line2()}) {
            // Each task line is tested on its own, so an unfinished one adds nothing to the offer.
            if (!line->CanFinish())
                continue;
            // A prop of -1 means the amount is coins; any other value is a prop id.
            int32_t prop = -1, amount = 0;
            line->GetAwardInfo(prop, amount);
            if (prop == -1)
                offer.coins += amount;
            else
                add(prop, amount);
        }
    return offer;
}

void OpenBoxUI_UIView::OnOpen(const std::any& data)
{
    // The pointer form of any_cast gives null for empty or other data instead of throwing, and
    // settlement then keeps its earlier value.
    if (const auto* result = std::any_cast<GameSettlementEnum>(&data))
        settlement = *result;
    auto* ui = Main();
    if (!ui)
        return;
    ui->m_GetDoubleBtn->onClick.Set([this] { TakeDouble(); });
    ui->m_GetBtn->onClick.Set([this] { Take(); });
}

void OpenBoxUI_UIView::OnShown()
{
    auto* ui = Main();
    if (!ui)
        return;
    sparkle.Load(ui->m_EffectCom->m_EffectCom, "Partical", {496, -518, 0}, 1000);
    ui->m_state->SetSelectedIndex(0);
    StartRoutine(EffectRoutine());
    FillOffer();
}

engine::Routine OpenBoxUI_UIView::EffectRoutine()
{
    if (auto* ui = Main())
        ui->m_EffectCom->m_Open->Play();
    co_await engine::WaitForSeconds(OpenSeconds);
    // The component is fetched again after the wait, since the pointer from before it may no
    // longer be valid.
    if (auto* ui = Main()) {
        ui->m_state->SetSelectedIndex(1);
        ui->m_BoxOpenEnd->Play();
    }
}

void OpenBoxUI_UIView::FillOffer()
{
    auto* ui = Main();
    if (!ui)
        return;
    const Offer offer = ReadyOffer();
    auto* list = ui->m_GiftList;
    // Returns the gifts of an earlier showing to the pool, so the new ones are not appended to
    // them.
    list->RemoveChildrenToPool();
    for (const auto& [prop, count] : offer.props) {
        auto* gift = dynamic_cast<Menu::GUI_GiftCom*>(&list->AddItemFromPool());
        if (!gift)
            continue;
        gift->m_Num->SetText(std::to_string(count));
        const auto* info = ConfigManager::Instance().propInfoDic().Find(prop);
        // A prop without a config entry falls back to an icon named after its id: prop 7 asks for
        // "prop7".
        gift->m_icon->SetURL(GetItemUrl(info ? info->icon : "prop" + std::to_string(prop)));
    }
    if (offer.coins > 0)
        if (auto* gift = dynamic_cast<Menu::GUI_GiftCom*>(&list->AddItemFromPool())) {
            gift->m_Num->SetText(std::to_string(offer.coins));
            gift->m_icon->SetURL(GetItemUrl("金币"));
        }
}

void OpenBoxUI_UIView::Pay(bool doubled)
{
    auto& pd = PlayerDataManager::Instance();
    if (pd.starBoxInfo().CanGetBox()) {
        // The id is kept so that a doubled payment is for the same box twice, whatever BoxToOpen()
        // answers after the first claim.
        const int32_t box = pd.starBoxInfo().BoxToOpen();
        pd.starBoxInfo().OnGetBox(box);
        if (doubled)
            pd.starBoxInfo().OnGetBox(box);
    }
    // Unlike the box, which is claimed twice, the tasks take the doubling as a flag in a single
    // call.
    if (pd.playerTaskInfo().CanGetTaskAward())
        pd.playerTaskInfo().OnTaskFinish(doubled);
    TipUI_UIView::Tip(LanguageData::GetLocalization("奖励已发放"));
}

void OpenBoxUI_UIView::Take()
{
    Pay(false);
    CloseNoAni();
}

void OpenBoxUI_UIView::TakeDouble()
{
    AnalysisController::TraceEvent("click_2props_video");
    // The reward callback captures nothing: Pay is static, so the prize is paid even if the view
    // is gone, and only the closing needs a live one.
    AdController::ShowRewardedAd(
        [] {
            Pay(true);
            if (auto* v = menuscreens::LiveView<OpenBoxUI_UIView>())
                v->CloseNoAni();
        },
        "_GetBox");
}

void OpenBoxUI_UIView::OnLanguage()
{
    auto* ui = Main();
    if (!ui)
        return;
    UIExtension::SetLang(ui->m_GetText, "Menu");
    UIExtension::SetLang(ui->m_GetDoubleBtn->m_GetDoubleText, "Menu");
}
