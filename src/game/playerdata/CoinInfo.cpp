/*
 * Keeps the balance in the settings store alone, so a read after a change sees the new amount at
 * once.
 */
#include "game/playerdata/CoinInfo.h"

#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/playerdata/PlayerSettingComponent.h"

#include <algorithm>
#include <limits>

int32_t CoinInfo::CoinsNum() const
{
    return PlayerSettingComponent::ReadInt(PlayerSettingEnum::Coins);
}

void CoinInfo::OnGetCoins(int32_t delta)
{
    // Summed in 64 bits so that the addition cannot overflow before the clamp: 50 coins with delta
    // -80 store 0.
    int64_t next = static_cast<int64_t>(CoinsNum()) + delta;
    next = std::clamp<int64_t>(next, 0, std::numeric_limits<int32_t>::max());
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::Coins, static_cast<int32_t>(next));
    Messenger::Broadcast(MsgDefine::MoneyUpdate);
}
