#include "game/playerdata/PlayerDataManager.h"

void PlayerDataManager::Init()
{
    SingletonManager<PlayerDataManager>::Init();
}

void PlayerDataManager::OnCrossDay() {}
