/*
 * Turns a judged link into the list of cells its line covers, tiles and corners included.
 * PathCells cuts the path at its corners, in the order OrderCorners gives, and CellsBetween
 * appends each segment.
 */
#include "game/board/LinkPath.h"

#include <algorithm>

namespace boardrules {

using engine::Vec2;

void CellsBetween(Vec2 p, Vec2 q, std::vector<Vec2>& out)
{
    // Neighbouring segments share a corner, which must be listed once: (1, 1) to (2, 3) by way of
    // (1, 3) gives 4 cells.
    auto add = [&](int x, int y) {
        const Vec2 c{static_cast<float>(x), static_cast<float>(y)};
        if (std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    };
    const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
    const int qx = static_cast<int>(q.x), qy = static_cast<int>(q.y);
    if (px == qx) {
        // Cells come in rising order whichever end is p, so the list need not follow the path.
        for (int y = std::min(py, qy); y <= std::max(py, qy); ++y)
            add(px, y);
    } else {
        for (int x = std::min(px, qx); x <= std::max(px, qx); ++x)
            add(x, py);
    }
}

std::pair<Vec2, Vec2> OrderCorners(Vec2 tile1, Vec2 z1, Vec2 z2)
{
    const float d1 = (z1 - tile1).Length();
    const float d2 = (z2 - tile1).Length();
    // On equal distances z2 goes first, which is the judge's corner next to the first tile.
    return d1 < d2 ? std::pair{z1, z2} : std::pair{z2, z1};
}

std::vector<Vec2> PathCells(Vec2 tile1, Vec2 tile2, LineLinkType type, Vec2 z1, Vec2 z2)
{
    std::vector<Vec2> cells;
    switch (type) {
    case LineLinkType::NonePoint:
        CellsBetween(tile1, tile2, cells);
        break;
    case LineLinkType::OnePoint:
        CellsBetween(tile1, z1, cells);
        CellsBetween(z1, tile2, cells);
        break;
    case LineLinkType::TwoPoint: {
        const auto [c1, c2] = OrderCorners(tile1, z1, z2);
        CellsBetween(tile1, c1, cells);
        CellsBetween(c1, c2, cells);
        CellsBetween(c2, tile2, cells);
        break;
    }
    }
    return cells;
}

}  // namespace boardrules
