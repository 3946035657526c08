/*
 * Keeps the chosen background and the list of unlocked ones in the player settings, reading them
 * afresh on each query. Changes are saved first and then broadcast, so listeners read the new
 * values.
 */
#include "game/playerdata/BackGroundInfo.h"

#include "game/core/ModelViews.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/playerdata/PlayerSettingComponent.h"

#include <algorithm>

using PSC = PlayerSettingComponent;

int32_t BackGroundInfo::CurBackGround() const
{
    return PSC::ReadInt(PlayerSettingEnum::GameBackground);
}

void BackGroundInfo::OnChangeBack(int32_t id)
{
    if (id == CurBackGround())
        return;
    PSC::SaveSetting(PlayerSettingEnum::GameBackground, id);
    Messenger::Broadcast(MsgDefine::OnThemeChange);
}

std::vector<int32_t> BackGroundInfo::GetUnlockBacks() const
{
    // A missing list counts as empty.
    return PSC::ReadJson<std::vector<int32_t>>(PlayerSettingEnum::UnLockBackGrounds).value_or(std::vector<int32_t>{});
}

bool BackGroundInfo::IsUnlocked(int32_t id) const
{
    auto ids = GetUnlockBacks();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void BackGroundInfo::OnUnlockBack(int32_t id)
{
    auto ids = GetUnlockBacks();
    // Only a new id is saved and opens the screen, which keeps the list free of duplicates.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
        PSC::SaveJson(PlayerSettingEnum::UnLockBackGrounds, ids);
        ModelViews::Get().OpenBackgroundScreen(id, true);
    }
    // Broadcast even when the id was already unlocked.
    Messenger::Broadcast(MsgDefine::OnThemeChange);
}
