// The limits a level record must respect for the board to be built from it, and the design
// faults worth a warning. Each is one reason text; an empty list means none.
#pragma once

#include <string>
#include <vector>

#include "game/board/Board.h"

namespace boardrules {

// Largest board side we accept (the view lays out one item per cell).
constexpr int32_t kMaxBoardSide = 40;

// The limits the board is built on; a record breaking one is not played.
std::vector<std::string> CheckLevelLayout(const LevelLayout& level);
// Design faults the game survives: step entries without "_" (skipped when read) and a level 1
// whose tutorial removals would shift.
std::vector<std::string> LevelWarnings(const LevelLayout& level, const std::vector<std::string>& step);

// Tiles the record creates: twice the sum of the positive typeNum entries.
int32_t TileCountOf(const LevelLayout& level);

}  // namespace boardrules
