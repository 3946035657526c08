/*
 * Counts the bank's coins and keys in two settings entries and, on opening, moves the coins into
 * the balance through the owner's CoinInfo.
 */
#include "game/playerdata/PigBankInfo.h"

#include "game/core/GameConfig.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerSettingComponent.h"

#include <algorithm>
#include <limits>

using PSC = PlayerSettingComponent;

int32_t PigBankInfo::GetContainsCoinsNum() const
{
    return PSC::ReadInt(PlayerSettingEnum::PigBankCoinNum);
}

bool PigBankInfo::OnSettleMent()
{
    // The cap applies to the sum: 1450 coins plus 100 store 1500, not 1550.
    int32_t coins = std::min(GetContainsCoinsNum() + GameConfig::PigBankAddVal, GameConfig::PigBankVal2);
    PSC::SaveSetting(PlayerSettingEnum::PigBankCoinNum, coins);
    return false;
}

bool PigBankInfo::CheckForShowPage() const
{
    return GetContainsCoinsNum() >= GameConfig::PigBankVal1;
}
int32_t PigBankInfo::GetKeysNum() const
{
    return PSC::ReadInt(PlayerSettingEnum::PigBankKeyNum);
}

void PigBankInfo::OnGetKey()
{
    int32_t keys = GetKeysNum();
    if (keys < std::numeric_limits<int32_t>::max())
        PSC::SaveSetting(PlayerSettingEnum::PigBankKeyNum, keys + 1);
}

void PigBankInfo::OnOpenPigBank()
{
    // Read before the entry is zeroed, because the payout below needs the old amount: 1200 coins
    // and 4 keys become 0 coins and 1 key, with 1200 paid.
    const int32_t bank = GetContainsCoinsNum();
    PSC::SaveSetting(PlayerSettingEnum::PigBankKeyNum, std::max(0, GetKeysNum() - KeysToOpen));
    PSC::SaveSetting(PlayerSettingEnum::PigBankCoinNum, 0);
    owner.coinInfo().OnGetCoins(bank);
}
