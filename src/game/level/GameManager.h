// Runs one level from start to settlement. Only what the player data reads exists so far:
// whether the level is over. No level is run yet, so it never is.
#pragma once

#include "game/core/Singletons.h"

class GameManager : public SceneSingleton<GameManager> {
public:
    // The level has ended (or the stage was left).
    bool IsOver() const { return isOver; }

private:
    bool isOver = false;
};
