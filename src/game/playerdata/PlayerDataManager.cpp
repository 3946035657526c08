/*
 * Builds the player's data objects and connects them to the frame update, the day change and the
 * level flow. The level and the player type are read from the account record, while OnLevelUp and
 * the rating flag write to the settings store.
 */
#include "game/playerdata/PlayerDataManager.h"

#include "game/core/ModelViews.h"
#include "game/infra/Dbg.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/CashInfo.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PigBankInfo.h"
#include "game/playerdata/PlayerLotteryInfo.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/playerdata/StarBoxInfo.h"

// PigBankInfo and PlayerPropInfo only store the reference to this manager, whose later members are
// not yet built at that point.
PlayerDataManager::PlayerDataManager()
    : pigBank(std::make_unique<PigBankInfo>(*this)), frequency(std::make_unique<FreaquencyInfo>()),
      coins(std::make_unique<CoinInfo>()), cash(std::make_unique<CashInfo>()),
      backGround(std::make_unique<BackGroundInfo>()), props(std::make_unique<PlayerPropInfo>(*this)),
      starBox(std::make_unique<StarBoxInfo>(*this)), lottery(std::make_unique<PlayerLotteryInfo>()),
      tasks(std::make_unique<PlayerTaskInfo>())
{
}

// Defined here because unique_ptr needs the complete types to delete them, and the header only
// forward declares them.
PlayerDataManager::~PlayerDataManager() = default;

void PlayerDataManager::Init()
{
    SingletonManager<PlayerDataManager>::Init();
}

int32_t PlayerDataManager::GetPlayerLevel() const
{
    return UserInfo::CurLevel;
}

void PlayerDataManager::OnLevelUp()
{
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::LevelId, GetPlayerLevel() + 1);
}

bool PlayerDataManager::PlayerType() const
{
    return UserInfo::N1 == 0;
}

void PlayerDataManager::CheckForScoreGame()
{
    if (!PlayerSettingComponent::ReadBool(PlayerSettingEnum::ScoreGame))
        return;
    // Cleared before the prompt opens, so the flag is already spent when the prompt's code runs.
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::ScoreGame, false);
    ModelViews::Get().OpenRatingPrompt();
}

void PlayerDataManager::OnCrossDay()
{
    Dbg::Log("oncross day");
    props->ResetFreeCount();
}

void PlayerDataManager::Update()
{
    // One call adds at most one point, so several overdue points arrive over successive frames.
    frequency->CheckAddFrequency();
}
