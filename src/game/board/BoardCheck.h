// The dead-board check over the value index: the first linkable pair in key order, then A
// order, then B order; a board without live tiles is cleared; a dead board is checked once
// more over a rebuilt index. Pure; ControlManager adds the log lines and the follow-ups.
#pragma once

#include <cstdint>

#include "game/board/Board.h"
#include "game/board/LinkJudge.h"

namespace boardrules {

// The hint fields the check fills (ControlManager's HintX1 … HintZ2).
struct HintPair {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    LinkOutputs Link;
};

enum class CheckOutcome : int {
    Playable = 0,              // a pair was found in the first pass
    Cleared = 1,               // no list began with a live tile
    PlayableAfterRebuild = 2,  // dead at first, the rebuilt index found a pair
    Dead = 3,                  // dead after the rebuild too: a shuffle is due
};

// Two live tiles of one value on different cells that the judge links (a remembered pair
// that still holds on this board).
bool PairLinks(const Board& board, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Takes (x, y) out of the index; (-1, -1) does nothing.
void ChangeLinkMap(Board& board, int32_t x, int32_t y);

// One walk over the index. cleared (when given) is set false once a live first node is met.
bool FindLinkablePair(const Board& board, HintPair& hint, bool* cleared);

// The whole check after the removal of (x1, y1)/(x2, y2), or all -1 after a shift.
CheckOutcome CheckMap(Board& board, int32_t x1, int32_t y1, int32_t x2, int32_t y2, HintPair& hint);

}  // namespace boardrules
