/*
 * Looks up a view's layer by its class name in a table built on the first call and shared by later
 * ones.
 */
#include "game/ui/UISortingOrder.h"

#include <map>

std::optional<UISortingOrder> SortingOrderOf(const std::string& viewName)
{
    // Each key is spelled from its enumerator, so the two cannot differ; an enumerator left out of
    // this list gives nullopt.
    static const std::map<std::string, UISortingOrder> table = {
#define E(n) {#n, UISortingOrder::n}
        E(GameBackUI_UIView), E(GameStage_UIView), E(PauseUI_UIView), E(LoadingUI_UIView), E(MainMenu_UIView),
        E(SettlementUI_UIView), E(ReviveUI_UIView), E(OpenBoxUI_UIView), E(SettingUI_UIView), E(ThemeUI_UIView),
        E(LotteryUI_UIView), E(TaskUI_UIView), E(StarUI_UIView), E(GetPropUI_UIView), E(PiggyBankUI_UIView),
        E(ShopUI_UIView), E(GetFrequencyUI_UIView), E(CionBackUI_UIView), E(GetThemeUI_UIView), E(GuideUI_UIView),
        E(SubmitInfoUI_UIView), E(PlayerGuideUI_UIView), E(ConfirmUI_UIView), E(WaitUI_UIView), E(TipUI_UIView),
#undef E
    };
    auto it = table.find(viewName);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}
