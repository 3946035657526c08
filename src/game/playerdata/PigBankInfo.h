// The piggy bank: every won level puts 100 coins in (up to 1500, entry PigBankCoinNum); it is
// offered from 1000 coins and opens for 3 keys (entry PigBankKeyNum, one per rewarded advert),
// paying everything into the coin balance. Owned by PlayerDataManager. Main thread only.
#pragma once

#include <cstdint>

class PlayerDataManager;

class PigBankInfo {
public:
    static constexpr int32_t KeysToOpen = 3;

    explicit PigBankInfo(PlayerDataManager& owner) : owner(owner) {}

    int32_t GetContainsCoinsNum() const;
    // A won level: bank coins + 100, at most 1500. Returns false (the bank never asks to open).
    bool OnSettleMent();
    bool CheckForShowPage() const;
    int32_t GetKeysNum() const;
    void OnGetKey();
    // Uses 3 keys (never below 0) and pays the bank's coins into the balance. The screen
    // opens the bank only with 3 keys or more.
    void OnOpenPigBank();

private:
    PlayerDataManager& owner;
};
