// What the player data asks of the level being played: whether it has ended, which level it is
// and its score, and the board instruction a spent prop queues. The level installs its side
// (game/level/GameManager.cpp); with none installed no level is running: IsOver is true and
// an instruction goes nowhere. Main thread only.
#pragma once

#include <cstdint>

#include "game/board/InstructEnum.h"
#include "game/core/Seam.h"

class PlayingLevel : public Seam<PlayingLevel> {
public:
    virtual ~PlayingLevel() = default;

    // GameManager's IsOver, LevelId and Score.
    virtual bool IsOver() const { return true; }
    virtual int32_t LevelId() const { return 0; }
    virtual int32_t Score() const { return 0; }
    // Queues an instruction on the board (ControlManager::AddInstruct).
    virtual void AddInstruct(InstructEnum /*instruction*/) {}
};
