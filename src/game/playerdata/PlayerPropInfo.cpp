/*
 * Spends, sells and gives out props, with OnPropNumChange as the common step that updates a count
 * and tells the listeners. A count is read from the settings store at the first request for its id
 * and from the map after that. Free claims have no such cache and are read from the store each
 * time.
 */
#include "game/playerdata/PlayerPropInfo.h"

#include "game/config/ConfigManager.h"
#include "game/core/GameConfig.h"
#include "game/core/ModelViews.h"
#include "game/infra/Dbg.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/localisation/LanguageData.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/playerdata/PlayingLevel.h"

#include <algorithm>
#include <limits>
#include <string>

int32_t PlayerPropInfo::GetPropNum(int32_t id)
{
    auto it = propCounts.find(id);
    if (it == propCounts.end())
        it = propCounts.emplace(id, PlayerSettingComponent::ReadInt(PropCountKey(id))).first;
    return it->second;
}

void PlayerPropInfo::OnPropNumChange(int32_t id, int32_t delta)
{
    int64_t next = static_cast<int64_t>(GetPropNum(id)) + delta;
    auto count = static_cast<int32_t>(std::clamp<int64_t>(next, 0, std::numeric_limits<int32_t>::max()));
    // Map and store are both written before the broadcast, so a listener that calls GetPropNum
    // gets the new count.
    propCounts[id] = count;
    PlayerSettingComponent::SaveSetting(PropCountKey(id), count);
    Messenger::Broadcast(MsgDefine::PropStageInfo);
}

bool PlayerPropInfo::PropIsUnLock(int32_t id) const
{
    const XlsxInfo::PropInfo* prop = ConfigManager::Instance().propInfoDic().Find(id);
    if (!prop) {
        Dbg::LogError("prop " + std::to_string(id) + " is not in the prop table");
        return false;
    }
    // Reaching the level is enough: a prop with unLockLevel 5 is usable on level 5.
    return owner.GetPlayerLevel() >= prop->unLockLevel;
}

void PlayerPropInfo::OnUseProp(int32_t id)
{
    if (PlayingLevel::Get().IsOver() || !PropIsUnLock(id))
        return;
    if (GetPropNum(id) > 0) {
        OnPropNumChange(id, -1);
        // PropIsUnLock has already found this id in the table, so the lookup has an entry to
        // return.
        const auto& prop = ConfigManager::Instance().propInfoDic().at(id);
        PlayingLevel::Get().AddInstruct(static_cast<InstructEnum>(prop.type));
    } else {
        ModelViews::Get().OpenPropOffer(id);
    }
}

void PlayerPropInfo::BuyProp(int32_t shopId)
{
    const XlsxInfo::ShopInfo* item = ConfigManager::Instance().shopInfoDic().Find(shopId);
    if (!item) {
        Dbg::LogError("shop item " + std::to_string(shopId) + " is not in the shop table; nothing bought");
        return;
    }
    CoinInfo& coins = owner.coinInfo();
    // This test keeps the price whole, since OnGetCoins stops at 0 and would let a short balance
    // pay less. An exact balance is enough: 300 coins buy an item priced 300 and leave 0.
    if (coins.CoinsNum() >= item->price) {
        coins.OnGetCoins(-item->price);
        OnPropNumChange(item->propId, 1);
        ModelViews::Get().ShowTip(LanguageData::GetLocalization("购买成功！"));
    } else {
        ModelViews::Get().ShowTip(LanguageData::GetLocalization("金币不足!"));
    }
}

int32_t PlayerPropInfo::FreeGetCount(int32_t id) const
{
    return PlayerSettingComponent::ReadInt(PropGetCountKey(id));
}

void PlayerPropInfo::GetFreeProp(int32_t id)
{
    int32_t left = FreeGetCount(id);
    if (left <= 0)
        return;
    // The claim is spent first, so listeners to the broadcast in OnPropNumChange already read the
    // lowered number.
    PlayerSettingComponent::SaveSetting(PropGetCountKey(id), left - 1);
    OnPropNumChange(id, 1);
}

void PlayerPropInfo::ResetFreeCount()
{
    // Overwrites what is left instead of adding to it, so unused claims do not pile up from day to
    // day.
    for (int32_t id = 1; id <= 4; ++id)
        PlayerSettingComponent::SaveSetting(PropGetCountKey(id), GameConfig::MaxGetPropCount);
}

void PlayerPropInfo::CheckShowGetUI(int32_t id)
{
    if (GetPropNum(id) == 0)
        ModelViews::Get().OpenPropOffer(id);
}
