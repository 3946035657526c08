// The limits a level record must respect for the board to be built from it. Each broken
// limit is one reason text; an empty list means the record is sound.
#pragma once

#include <string>
#include <vector>

#include "game/board/Board.h"

namespace boardrules {

// Largest board side we accept (the view lays out one item per cell).
constexpr int32_t kMaxBoardSide = 40;

std::vector<std::string> CheckLevelLayout(const LevelLayout& level, const std::vector<std::string>& step);

// Tiles the record creates: twice the sum of the positive typeNum entries.
int32_t TileCountOf(const LevelLayout& level);

}  // namespace boardrules
