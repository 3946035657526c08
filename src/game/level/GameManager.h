// Runs one level from start to settlement. Stand-in with only what the player data reads:
// whether the level is over. No level is run here, so it is over only when set.
#pragma once

#include "game/core/Singletons.h"

class GameManager : public SceneSingleton<GameManager> {
public:
    bool IsOver = false;  // the level has ended or the stage was left
};
