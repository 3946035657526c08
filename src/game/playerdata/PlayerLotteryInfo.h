// The lottery wheel's state, decided by the server: the account's wheelRewardInfo (tries left
// and the next prize slot). Read-only. Main thread only.
#pragma once

#include <cstdint>

class PlayerLotteryInfo {
public:
    // Tries left; 0 when the account has no wheel record.
    int32_t GetLeftCount() const;
    // Tries shown out of (MaxLotteryCount).
    int32_t GetMaxCount() const;
    // 0-based wheel slot of the next prize; 0 when there is no wheel record.
    int32_t GetCurAwardIdx() const;
};
