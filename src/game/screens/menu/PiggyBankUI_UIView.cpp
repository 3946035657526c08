/*
 * Shows the piggy bank's coins and keys and runs its opening. Refresh is the centre: showing the
 * screen, earning a key and finishing the opening all lead to it, and it starts OpenRoutine itself
 * when coins and keys suffice. The opening flag ties these together, keeping Refresh from starting
 * a second routine and the close button from working during one.
 */
#include "game/screens/menu/PiggyBankUI_UIView.h"

#include <string>

#include "game/core/GameConfig.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/PigBankInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/screens/menu/ScreenViews.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIHelper.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/Transition.h"

VOSSIK_VIEW(PiggyBankUI_UIView, "Menu")

namespace {
PigBankInfo& Bank() { return PlayerDataManager::Instance().pigBankData(); }
}  // namespace

Menu::GUI_PiggyBankMainCom* PiggyBankUI_UIView::MainUI() const
{
    auto* ui = dynamic_cast<Menu::GUI_PiggyBankUI*>(MainCom());
    return ui ? ui->m_MainUI : nullptr;
}

void PiggyBankUI_UIView::OnOpen(const std::any&)
{
    auto* main = MainUI();
    if (!main)
        return;
    main->m_CloseBtn->onClick.Set([this] {
        if (!opening)
            Close();
    });
    main->m_GetBtn->onClick.Set([] {
        AdController::ShowRewardedAd(
            [] {
                if (auto* v = menuscreens::LiveView<PiggyBankUI_UIView>())
                    v->OnKeyRewarded();
            },
            "_GetKeys");
        AnalysisController::TraceEvent("click_tresure_watch");
    });
    if (auto* model = gold.Load(main->m_Effect, "Gold", {500, -500, 0}, 1000))
        model->transform().localScale = engine::Vec3(0.6f, 0.6f, 0.6f);
}

void PiggyBankUI_UIView::OnShown()
{
    // Must be cleared before Refresh, which would not start a due opening if an earlier one had
    // left the flag set.
    opening = false;
    auto* main = MainUI();
    if (!main)
        return;
    // Refresh below sets the page to the key count, so passing through page 4 makes the page
    // change even when the count is the same as last time.
    main->m_KeyState->SetSelectedIndex(4);
    UIHelper::SetCoinCom(dynamic_cast<Menu::GUI_PiggyBankUI*>(MainCom())->m_GoldCom, 1);
    Refresh();
}

void PiggyBankUI_UIView::Refresh()
{
    auto* main = MainUI();
    if (!main)
        return;
    const int32_t coins = Bank().GetContainsCoinsNum();
    const int32_t keys = Bank().GetKeysNum();
    main->m_GoldText->SetText(std::to_string(coins));
    main->m_NumText->SetText(std::to_string(keys) + "/3");
    // With enough coins, two keys keep page 1 and a third starts the opening. During the opening
    // the page is left alone for OpenRoutine to set.
    if (coins >= GameConfig::PigBankVal1) {
        main->m_TipText->SetText(GetLang("金猪界面足够时描述"));
        if (keys <= 2)
            main->m_state->SetSelectedIndex(1);
        else if (!opening)
            StartRoutine(OpenRoutine());
    } else {
        main->m_state->SetSelectedIndex(0);
        main->m_TipText->SetText(GetLang("金猪界面金币不足描述"));
    }
    main->m_KeyState->SetSelectedIndex(keys);
    // The bar is a percentage of PigBankVal2, so half that amount gives 50. The cast comes first
    // to keep the fraction and to multiply outside integer range limits.
    main->m_Progress->SetValue(static_cast<double>(coins) * 100 / GameConfig::PigBankVal2);
    UIExtension::SetLangFormat(main->m_GetBtn->m_GetDoubleText, std::to_string(keys), "3");
}

void PiggyBankUI_UIView::OnKeyRewarded()
{
    Bank().OnGetKey();
    // The new key drops into its slot.
    if (auto* main = MainUI()) {
        const int32_t keys = Bank().GetKeysNum();
        // The count already includes the new key, so the first key plays m_Key1; a count outside 1
        // to 3 plays nothing.
        uikit::Transition* drop = keys == 1 ? main->m_Key1 : keys == 2 ? main->m_Key2 : keys == 3 ? main->m_Key3 : nullptr;
        if (drop)
            drop->Play();
    }
    Refresh();
}

// Takes two waits of 1.5 seconds: the bank is paid out after the first, and its new contents are
// shown after the second.
engine::Routine PiggyBankUI_UIView::OpenRoutine()
{
    opening = true;
    co_await engine::WaitForSeconds(OpenDelay);
    Bank().OnOpenPigBank();
    if (auto* main = MainUI())
        main->m_state->SetSelectedIndex(2);
    co_await engine::WaitForSeconds(OpenDelay);
    // Runs while the flag is still set, so Refresh cannot start another opening from inside this
    // one.
    Refresh();
    opening = false;
    if (auto* ui = dynamic_cast<Menu::GUI_PiggyBankUI*>(MainCom()))
        UIHelper::SetCoinCom(ui->m_GoldCom, 1);
}

void PiggyBankUI_UIView::OnLanguage()
{
    auto* main = MainUI();
    if (!main)
        return;
    UIExtension::SetLang(main->m_Title, "Menu");
    main->m_ProgressVal1->SetText(std::to_string(GameConfig::PigBankVal1));
    main->m_ProgressVal2->SetText(std::to_string(GameConfig::PigBankVal2));
}
