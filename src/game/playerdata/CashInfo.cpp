/*
 * Formats the account's cash and the next pass reward straight from UserInfo, with no copy kept
 * here, so a changed account shows at the next call.
 */
#include "game/playerdata/CashInfo.h"

#include "game/localisation/LanguageData.h"
#include "game/net/UserInfo.h"

#include <limits>

std::string CashInfo::GetCashNum() const
{
    return LanguageData::ConvertCashToLanguage(UserInfo::Usd, false);
}

std::string CashInfo::GetCashLabel() const
{
    return LanguageData::GetLocalization("$");
}

bool CashInfo::CanCashBack() const
{
    return UserInfo::Usd >= CashBackThreshold;
}

bool CashInfo::CanGetReward(int32_t id) const
{
    return id == UserInfo::passRewardInfo.Next;
}

std::string CashInfo::MissionAward(int32_t id) const
{
    if (!CanGetReward(id))
        return "0";
    // The server's numbers are trusted for display, but a product past 32 bits would wrap.
    int64_t cents = static_cast<int64_t>(UserInfo::passRewardInfo.Amount) * UserInfo::passRewardInfo.Multiple;
    // Amount 2000 times Multiple 3 gives 6000 cents, while a product of 3000000000 is shown as
    // 2147483647. The cast on the return line needs this range.
    if (cents > std::numeric_limits<int32_t>::max())
        cents = std::numeric_limits<int32_t>::max();
    if (cents < std::numeric_limits<int32_t>::min())
        cents = std::numeric_limits<int32_t>::min();
    return LanguageData::ConvertCashToLanguage(static_cast<int32_t>(cents), false);
}

int32_t CashInfo::NextAwardId() const
{
    return UserInfo::passRewardInfo.Next;
}
