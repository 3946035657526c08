// Plays one level on a Board without the engine, with the game's sequence of a removal (the
// hammer's smash, the step's shift, the board check, the shuffle of a dead board) and the
// game's waits, to tell whether a player can clear it and how long it takes. The level lab
// and tests use it. Pure and deterministic for a seed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/board/Board.h"
#include "game/board/MergeSchedule.h"
#include "game/board/PairChooser.h"

namespace boardrules {

// What a player spends per removal, in seconds of level time. The level lab's human players
// (tools/lab/PlayerModel.h) work it out per removal from the board.
struct TimeModel {
    float findSeconds = 0;       // from a free board to the first tap (search and reaction)
    float secondTapSeconds = 0;  // from the first tap to the second
    static TimeModel Ideal() { return {0, 0}; }
};

struct SimOptions {
    PlayStrategy strategy = PlayStrategy::Lookahead;
    uint64_t seed = 1;
    TimeModel time = TimeModel::Ideal();
    // When set, the player's time for each removal, from the board before it and the chosen
    // pair (the level lab's player models); it replaces `time`.
    std::function<TimeModel(const Board& board, const Move& move)> moveTime;
    MergeDirEnum inheritedDefault = MergeDirEnum::Center;  // left by the previous level
    int32_t maxShuffles = 500;                             // a board that never comes alive
};

struct SimResult {
    bool cleared = false;       // the board was emptied within the time and before the bomb
    bool timeUp = false;
    bool bombExploded = false;
    bool stuck = false;         // maxShuffles shuffles without a linkable pair
    int32_t removals = 0;       // player removals (the tutorial's included)
    int32_t hammerSmashes = 0;
    int32_t shuffles = 0;
    double seconds = 0;         // level time used (the clock runs from the first tap)
    double bombDefusedAt = -1;  // level time at which the bomb's tile went; -1: no bomb or never
    int32_t score = 0;          // one point per path cell and smashed tile
    std::vector<Move> moves;    // player removals in order
};

// The game's waits, from the routines (seconds; a frame is 1/60 s).
struct GameWaits {
    static constexpr double Frame = 1.0 / 60.0;
    static constexpr double Plain = Frame;                                // no shift: one frame
    static constexpr double Shifted = 0.417 + 0.45 + 3 * Frame;           // clear, glide, three frames
    static constexpr double Hammer = 0.1 + 0.717;                         // before its follow-up
    static constexpr double Shuffle = 1.0 + Frame + 0.45 + 2 * Frame;     // delay, dispatch, glide, frames
};

SimResult SimulateLevel(const LevelLayout& level, const std::vector<std::string>& step, int32_t timeLimit,
                        const SimOptions& options);

}  // namespace boardrules
