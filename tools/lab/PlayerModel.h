// The lab's human players: how long a person needs to find a linkable pair on the board in
// front of them and to tap its two tiles. The search grows with the live tiles and shrinks
// with the linkable pairs on offer; judging the path costs more with each corner; the second
// tap follows Fitts' law over the distance between the tiles. Every removal draws its own
// spread and every play its own pace, so no two plays of a level take the same time. The
// constants and where they come from are in the lab's --help (PlayerModelHelp).
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "game/board/Board.h"
#include "game/board/LevelSim.h"
#include "game/board/PairChooser.h"

namespace lab {

struct PlayerModel {
    const char* name = "";
    double react = 0;                  // s from a free board to the start of the search
    double inspect = 0;                // s per tile looked at while searching for a pair
    std::array<double, 3> path{};      // s to judge a straight, one-corner, two-corner path
    double fittsA = 0, fittsB = 0;     // second tap: a + b log2(distance in cells + 1)
    double moveSigma = 0;              // spread of one removal's search (log-normal sigma)
    double playSigma = 0;              // spread of a whole play's pace (log-normal sigma)

    static const PlayerModel& Quick();
    static const PlayerModel& Casual();
    static const PlayerModel& Slow();
};

// What the search costs on a board before the spread: the live tiles, the tiles that belong
// to a linkable pair, and the expected number of tiles looked at until one of those is met.
struct SearchLoad {
    int32_t liveTiles = 0;
    int32_t linkablePairs = 0;
    int32_t linkableTiles = 0;
    double inspected = 0;
};
SearchLoad SearchLoadOf(const boardrules::Board& board);

// One play's clock: the pace of this play and the spread of each removal, from the seed.
class PlayerClock {
public:
    PlayerClock(const PlayerModel& model, uint64_t seed);
    // The time of one removal on this board with this pair (what LevelSim spends).
    boardrules::TimeModel operator()(const boardrules::Board& board, const boardrules::Move& move);
    // The same without any spread (the model's expected time).
    static boardrules::TimeModel Expected(const PlayerModel& model, const boardrules::Board& board,
                                          const boardrules::Move& move);

private:
    const PlayerModel& model;
    std::mt19937_64 gen;
    double pace = 1;
};

const char* PlayerModelHelp();

}  // namespace lab
