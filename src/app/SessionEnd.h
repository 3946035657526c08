// The session's end-of-level step: what the scripted player does once a level has ended, until
// the next level runs or the main menu is back. The built-in player's answers to the
// settlement, revive and pause screens slot in here. Main thread only.
#pragma once

#include <string>

#include "game/level/GameSettlementEnum.h"

namespace engine {
class World;
}

namespace session {

enum class EndAnswer : int {
    Waiting = 0,           // the end of the level is still going on (stars, server, screens)
    NextLevelStarted = 1,  // a new level runs on the stage
    AtMenu = 2,            // the main menu shows
    Failed = 3,            // something the step needs is not there (error set)
};

// What the level's end asked for so far, counted from the level's start.
struct LevelEndSeen {
    int revivesAsked = 0;
    int settlementsAsked = 0;
    bool goHome = false;  // the session's last level: back to the menu rather than on
    GameSettlementEnum loss = GameSettlementEnum::Lose_TimeDown;  // the kind the last revive offer was asked with
};

// Adds the built-in player's answers to the end-of-level screens for the session's run.
void AddEndOfLevelPlayer(engine::World& world);

// One frame of answering the end-of-level screens. Called every frame after the level ended.
EndAnswer AnswerEndOfLevel(const LevelEndSeen& seen, std::string& error);

}  // namespace session
