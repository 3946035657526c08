/*
 * Keeps the concrete menu view classes in one place, so that a caller needs only the single
 * function in the header and none of the screens' own headers. RegisterViews has to run before
 * anything opens one of these views by name.
 */
#include "game/screens/menu/MenuScreens.h"

#include "game/screens/menu/CionBackUI_UIView.h"
#include "game/screens/menu/GetFrequencyUI_UIView.h"
#include "game/screens/menu/GetPropUI_UIView.h"
#include "game/screens/menu/GetThemeUI_UIView.h"
#include "game/screens/menu/GuideUI_UIView.h"
#include "game/screens/menu/LoadingUI_UIView.h"
#include "game/screens/menu/LotteryUI_UIView.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/screens/menu/OpenBoxUI_UIView.h"
#include "game/screens/menu/PiggyBankUI_UIView.h"
#include "game/screens/menu/SettingUI_UIView.h"
#include "game/screens/menu/ShopUI_UIView.h"
#include "game/screens/menu/StarUI_UIView.h"
#include "game/screens/menu/SubmitInfoUI_UIView.h"
#include "game/screens/menu/TaskUI_UIView.h"
#include "game/screens/menu/ThemeUI_UIView.h"
#include "game/ui/UIManager.h"

namespace menuscreens {

// Each line instantiates a template for one class, so the full class header must be included
// above; a forward declaration is not enough for a new screen, which needs both its include and
// its line here. TipUI_UIView is not in the list: the menu screens reach it through its static
// Tip.
void RegisterViews()
{
    UIManager::RegisterViewType<LotteryUI_UIView>();
    UIManager::RegisterViewType<PiggyBankUI_UIView>();
    UIManager::RegisterViewType<OpenBoxUI_UIView>();
    UIManager::RegisterViewType<StarUI_UIView>();
    UIManager::RegisterViewType<TaskUI_UIView>();
    UIManager::RegisterViewType<ThemeUI_UIView>();
    UIManager::RegisterViewType<GetThemeUI_UIView>();
    UIManager::RegisterViewType<SettingUI_UIView>();
    UIManager::RegisterViewType<GuideUI_UIView>();
    UIManager::RegisterViewType<ShopUI_UIView>();
    UIManager::RegisterViewType<GetPropUI_UIView>();
    UIManager::RegisterViewType<GetFrequencyUI_UIView>();
    UIManager::RegisterViewType<CionBackUI_UIView>();
    UIManager::RegisterViewType<SubmitInfoUI_UIView>();
    // The way in: the settlement's and the pause screen's way home opens the menu by name.
    UIManager::RegisterViewType<LoadingUI_UIView>();
    UIManager::RegisterViewType<MainMenu_UIView>();
}

}  // namespace menuscreens
