// How the built-in player picks its next pair. FirstHint takes the pair the board check
// remembered (what the hint prop would show). Lookahead tries every linkable pair on a copy
// of the board — the removal, the hammer and the shift of the coming step included — and
// takes, in this order: the bomb's pair while it ticks, a pair that clears the board, a
// pair that leaves the board playable (no shuffle), the one leaving the most linkable pairs,
// then the longest path (one star per cell). Pure; the board is only read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/board/Board.h"
#include "game/board/BoardCheck.h"
#include "game/board/MergeDirEnum.h"

namespace boardrules {

enum class PlayStrategy : int { FirstHint = 0, Lookahead = 1 };

struct Move {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Move&) const = default;
};

// Every linkable pair of equal live tiles (value order, then row-major cells).
std::vector<Move> LinkablePairs(const Board& board);
// How many there are, stopping at limit.
int32_t CountLinkablePairs(const Board& board, int32_t limit = 1 << 30);

// Applies one player removal as the game does: the pair (and the hammer's smash) removed,
// then the shift of dir. Returns true when the hammer fired.
bool ApplyRemoval(Board& board, const Move& move, MergeDirEnum dir, const RandomFn& random);

// The next pair, or nothing when no pair is linkable. hint is the board check's pair.
std::optional<Move> ChooseMove(const Board& board, MergeDirEnum nextDir, PlayStrategy strategy,
                               const HintPair& hint);

}  // namespace boardrules
