// The cells of a link path, in the order the line drawer gathers them: one star flies from
// each, so a link scores one point per cell (both tiles and every empty cell passed).
#pragma once

#include <utility>
#include <vector>

#include "engine/Math.h"
#include "game/board/LinkEnums.h"

namespace boardrules {

// Appends the cells from p to q (both included) in increasing coordinate order, skipping
// cells already in out. Same x (as integers): along the column; otherwise along p's row.
void CellsBetween(engine::Vec2 p, engine::Vec2 q, std::vector<engine::Vec2>& out);
// The two corners with the one nearer to tile1 first; on equal distance z2 first.
std::pair<engine::Vec2, engine::Vec2> OrderCorners(engine::Vec2 tile1, engine::Vec2 z1, engine::Vec2 z2);
std::vector<engine::Vec2> PathCells(engine::Vec2 tile1, engine::Vec2 tile2, LineLinkType type, engine::Vec2 z1,
                                    engine::Vec2 z2);

}  // namespace boardrules
