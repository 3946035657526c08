// The coin balance: the settings entry Coins (100 on a fresh install). Never below 0.
// Owned by PlayerDataManager. Main thread only.
#pragma once

#include <cstdint>

class CoinInfo {
public:
    int32_t CoinsNum() const;
    // Balance + delta, kept within 0 … int32 max; stored and "MoneyUpdate" broadcast.
    // Callers check the balance first where a purchase must not go below its price.
    void OnGetCoins(int32_t delta);
};
