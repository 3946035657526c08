/*
 * Adds the stars won in a level to a running total and opens the star boxes that total has
 * reached. The argument-free OnSettlement looks up the level's thresholds and hands over to the
 * other form, which saves the new sum and reports whether a box is due. Nothing is cached here:
 * Stars and BoxId live in the player settings and are read again on each call. OnGetBox does not
 * consult CanGetBox, so that check belongs to its caller.
 */
#include "game/playerdata/StarBoxInfo.h"

#include "game/config/ConfigManager.h"
#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/playerdata/PlayingLevel.h"

#include <algorithm>
#include <set>
#include <string>

using PSC = PlayerSettingComponent;

int32_t StarBoxInfo::StarNum() const
{
    return PSC::ReadInt(PlayerSettingEnum::Stars);
}
int32_t StarBoxInfo::GetBoxId() const
{
    return PSC::ReadInt(PlayerSettingEnum::BoxId);
}
int32_t StarBoxInfo::StarShowNum() const
{
    // Not capped at one box's worth: at 20 stars a box, 47 stars with BoxId 1 give 27 while box 2
    // is still waiting.
    return StarNum() - GetBoxId() * GameConfig::BoxOpenStar;
}
int32_t StarBoxInfo::BoxToOpen() const
{
    return StarNum() / GameConfig::BoxOpenStar;
}
bool StarBoxInfo::CanGetBox() const
{
    return GetBoxId() < BoxToOpen();
}

bool StarBoxInfo::OnSettlement(const std::vector<int32_t>& starThresholds, int32_t score)
{
    // Each threshold is tested on its own, so their order does not matter: {100, 200, 300} with
    // score 250 earns 2.
    auto earned = static_cast<int32_t>(
        std::count_if(starThresholds.begin(), starThresholds.end(), [&](int32_t t) { return score >= t; }));
    PSC::SaveSetting(PlayerSettingEnum::Stars, StarNum() + earned);
    return CanGetBox();
}

bool StarBoxInfo::OnSettlement()
{
    const PlayingLevel& game = PlayingLevel::Get();
    const XlsxInfo::LevelInfo* level = ConfigManager::Instance().levelInfoDic().Find(game.LevelId());
    if (!level) {
        Dbg::LogError("level " + std::to_string(game.LevelId()) + " is not in the level table; no stars counted");
        return CanGetBox();
    }
    return OnSettlement(level->star, game.Score());
}

void StarBoxInfo::OnGetBox(int32_t id)
{
    const XlsxInfo::BoxInfo* box = ConfigManager::Instance().boxInfoDic().Find(id);
    if (!box) {
        Dbg::LogError("box " + std::to_string(id) + " is not in the box table; nothing opened");
        return;
    }
    // Stored before the payouts, so CanGetBox already counts this box as opened while they run.
    PSC::SaveSetting(PlayerSettingEnum::BoxId, id);
    std::set<int32_t> seen;
    // The award is a flat list of prop id and count pairs: {3, 2, 5, 1} pays two of prop 3, then
    // one of prop 5. Testing i + 1 leaves out a last id that has no count and also handles an
    // empty list.
    for (size_t i = 0; i + 1 < box->award.size(); i += 2) {
        const int32_t propId = box->award[i];
        if (!seen.insert(propId).second)
            Dbg::LogError("box " + std::to_string(id) + " names prop " + std::to_string(propId) +
                          " twice in its award; both are paid");
        owner.propInfo().OnPropNumChange(propId, box->award[i + 1]);
    }
    if (box->coin > 0)
        owner.coinInfo().OnGetCoins(box->coin);
}
