// The tutorial: the five guided pairs of level 1 (a hand shows the pair, only those two tiles
// take taps, two failing pairs show why they fail), the first-time explanations of levels 2 to
// 6 (a prop on a copy of the prop bar, the bomb or the hammer tile) and the stored last guided
// level. The guide screen is reached through ModelViews. A manager under the persistent root;
// its routines end with it; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Routine.h"
#include "game/board/TileTypeEnum.h"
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
    // At every level start, after the first board check: back to the first step, the level's
    // first-time guide when it is due, and the level (1 .. 6) remembered.
    void StartGuide();
    // After every attempt on an equal pair: true for a removal, false for a failed link. A
    // failed attempt advances the tutorial like a removal.
    void OnOperateAdd(bool linked);
    // The level clock ran out or the bomb exploded.
    void OnGameLose();

    int32_t CurrentStep() const { return guideStep; }
    bool GameLost() const { return gameLost; }

private:
    engine::Routine MoveGuideRoutine(float seconds);
    engine::Routine AfterOperateRoutine(bool linked);
    engine::Routine TileInfoRoutine(TileTypeEnum tileType, int32_t propId);
    engine::Routine PropGuideRoutine(int32_t propId, float seconds);
    void StopGuides();
    static bool HasGuidedTiles();

    int32_t guideStep = 0;
    bool gameLost = false;  // set by the first loss of any level, kept for the run
};
