// The session's end-of-level step: what the scripted player does once a level has ended, until
// the next level runs, the level goes on after a revive, or the main menu is back. The answers
// on the settlement, revive and pause screens are the built-in player's (EndOfLevelPlayer, on
// the session's player object); this step only reads where they led, and after the session's
// last level takes the settlement's way home instead of on. Main thread only.
#pragma once

#include <string>

namespace session {

enum class EndAnswer : int {
    Waiting = 0,           // the end of the level is still going on (stars, server, screens)
    NextLevelStarted = 1,  // a new level runs on the stage (the next one, or a replay)
    AtMenu = 2,            // the main menu shows
    Revived = 3,           // the lost level goes on
};

// What the level's end asked for so far, counted from the level's start.
struct LevelEndSeen {
    int revivesAsked = 0;
    int settlementsAsked = 0;
    bool goHome = false;  // the session's last level: back to the menu rather than on
};

// One frame of the level's end. Called every frame after the level ended.
EndAnswer AnswerEndOfLevel(const LevelEndSeen& seen);

}  // namespace session
