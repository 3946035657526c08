/*
 * Reads the tries and the prize slot from the account's wheel record at each call, testing first
 * that the record exists.
 */
#include "game/playerdata/PlayerLotteryInfo.h"

#include "game/core/GameConfig.h"
#include "game/net/UserInfo.h"

int32_t PlayerLotteryInfo::GetLeftCount() const
{
    return UserInfo::wheelRewardInfo ? UserInfo::wheelRewardInfo->This : 0;
}

int32_t PlayerLotteryInfo::GetMaxCount() const
{
    return GameConfig::MaxLotteryCount;
}

int32_t PlayerLotteryInfo::GetCurAwardIdx() const
{
    return UserInfo::wheelRewardInfo ? UserInfo::wheelRewardInfo->Index : 0;
}
