// The tutorial's state (stand-in for the guide with its screens): the five guided pairs of
// level 1, which tiles accept taps while it runs, its progress after each attempt, and the
// stored last guided level. The guide screens (hand, error pictures, prop and tile guides)
// belong to the UI toolkit and are not built here. A manager under the persistent root; its
// routines end with it; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Routine.h"
#include "game/core/Singletons.h"

class PlayerGuideManager : public SingletonManager<PlayerGuideManager> {
public:
    struct GuideStep {
        int32_t id1;
        int32_t id2;
    };
    // The guided pairs of level 1: straight, one corner, two corners, then two that fail.
    static const std::vector<GuideStep>& GuideSteps();

    // The in-game tutorial runs: level 1 (GameManager's, else the player's) and step < 5.
    bool InGameGuide() const;
    // True when the tutorial is not running or the tile is one of the current pair.
    bool TileCanOperate(int32_t tileId) const;
    // At every level start: back to the first step; remembers the level (1 .. 6).
    void StartGuide();
    // After every attempt on an equal pair, linked or not.
    void OnOperateAdd(bool linked);
    void OnGameLose() { gameLost = true; }

    int32_t CurrentStep() const { return guideStep; }
    bool GameLost() const { return gameLost; }

private:
    engine::Routine AfterOperateRoutine(bool linked);

    int32_t guideStep = 0;
    bool gameLost = false;
};
