// Runs one level from start to settlement. Stand-in with only what the player data reads:
// whether the level is over, the level played and its score. No level is run here.
#pragma once

#include <cstdint>

#include "game/core/Singletons.h"

class GameManager : public SceneSingleton<GameManager> {
public:
    bool IsOver = false;  // the level has ended or the stage was left
    int32_t LevelId = 0;
    int32_t Score = 0;
};
