#include "game/playerdata/PlayerDataViews.h"

#include "game/playerdata/GetThemeUIInfo.h"
#include "game/ui/UIManager.h"

namespace playerdataviews {

void OpenPropOffer(int32_t propId)
{
    UIManager::Instance().OpenUI("GetPropUI_UIView", propId);
}
void OpenEnergyScreen()
{
    UIManager::Instance().OpenUI("GetFrequencyUI_UIView");
}
void OpenRatingPrompt()
{
    UIManager::Instance().OpenUI("StarUI_UIView");
}
void OpenBackgroundScreen(int32_t id, bool isNew)
{
    UIManager::Instance().OpenUI("GetThemeUI_UIView", GetThemeUIInfo{id, isNew});
}
void ShowTip(const std::string& text)
{
    UIManager::Instance().OpenUI("TipUI_UIView", text);
}

} // namespace playerdataviews
