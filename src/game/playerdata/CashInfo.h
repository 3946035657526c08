// The cash balance (the account's Usd, in cents) and the next level-pass cash reward
// (the account's passRewardInfo). Read-only over UserInfo. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class CashInfo {
public:
    // Cents at which cash-out is offered (20.00 in the base unit).
    static constexpr int32_t CashBackThreshold = 2000;

    // The balance formatted for the current language, without the currency symbol.
    std::string GetCashNum() const;
    // The localised currency symbol (language entry "$").
    std::string GetCashLabel() const;
    bool CanCashBack() const;
    // True when level id is the one that pays the next cash reward.
    bool CanGetReward(int32_t id) const;
    // "0" unless CanGetReward(id); else Amount × Multiple formatted like GetCashNum.
    std::string MissionAward(int32_t id) const;
    int32_t NextAwardId() const;
};
