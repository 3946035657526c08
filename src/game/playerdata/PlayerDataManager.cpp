#include "game/playerdata/PlayerDataManager.h"

#include "engine/KeyValueStore.h"
#include "game/infra/Dbg.h"

void PlayerDataManager::Init()
{
    SingletonManager<PlayerDataManager>::Init();
}

void PlayerDataManager::OnCrossDay() {}

int32_t PlayerDataManager::GetPlayerLevel() const
{
    const engine::KeyValueStore* store = engine::World::Current().Store();
    return store ? store->GetInt("LevelId", 1) : 1;
}

void PlayerDataManager::OnLevelUp()
{
    engine::KeyValueStore* store = engine::World::Current().Store();
    if (!store) {
        Dbg::LogError("PlayerDataManager: no store open, the level is not raised");
        return;
    }
    store->SetInt("LevelId", GetPlayerLevel() + 1);
}
