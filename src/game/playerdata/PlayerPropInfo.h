// The four props (ids 1 to 4): counts in the settings entries Prop1…Prop4 (cached once read,
// so change them only through OnPropNumChange) and today's free claims in PropGetCount1…4.
// Owned by PlayerDataManager. Main thread only.
#pragma once

#include <cstdint>
#include <map>

class PlayerDataManager;

class PlayerPropInfo {
public:
    explicit PlayerPropInfo(PlayerDataManager& owner) : owner(owner) {}

    int32_t GetPropNum(int32_t id);
    // Count + delta, never below 0; stored and "PropStageInfo" broadcast.
    void OnPropNumChange(int32_t id, int32_t delta);
    // The player's level has reached the prop's unLockLevel (false for a prop not in the table).
    bool PropIsUnLock(int32_t id) const;
    // In a running level with the prop unlocked: spends one and queues its board instruction,
    // or opens the prop offer when none is left.
    void OnUseProp(int32_t id);
    // Buys one unit of the shop item's prop for its price in coins, with a tip either way.
    void BuyProp(int32_t shopId);
    int32_t FreeGetCount(int32_t id) const;
    // Takes one of today's free claims for one unit of the prop; nothing when none is left.
    void GetFreeProp(int32_t id);
    // Every prop's free claims back to MaxGetPropCount.
    void ResetFreeCount();
    // Opens the prop offer when the player owns none of the prop.
    void CheckShowGetUI(int32_t id);

private:
    PlayerDataManager& owner;
    std::map<int32_t, int32_t> propCounts;
};
