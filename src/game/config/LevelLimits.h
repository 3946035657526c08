// The limits a level record must respect for the board generator: the listed cells match the
// tiles created, lie on the board and are distinct; hammer and bomb have their tile values;
// level 1 is the fixed 5 x 5 tutorial board of 18 tiles. Header-only (the table tool uses it).
#pragma once

#include <set>
#include <string>

#include "game/config/XlsxInfo.h"

namespace levellimits {

// Empty when the record is within the limits, else what is wrong.
inline std::string Check(const XlsxInfo::LevelInfo& l)
{
    if (l.row <= 0 || l.column <= 0)
        return "row and column must be at least 1";
    long tiles = 0;
    for (int32_t c : l.typeNum)
        if (c > 0)
            tiles += 2L * c;
    if (static_cast<long>(l.map.size()) != tiles)
        return "map lists " + std::to_string(l.map.size()) + " cells but typeNum creates " + std::to_string(tiles) +
               " tiles";
    std::set<int32_t> seen;
    const long cells = static_cast<long>(l.row) * l.column;
    for (int32_t m : l.map) {
        if (m < 0 || m >= cells)
            return "map cell " + std::to_string(m) + " is outside the " + std::to_string(l.row) + " x " +
                   std::to_string(l.column) + " board";
        if (!seen.insert(m).second)
            return "map lists cell " + std::to_string(m) + " twice";
    }
    if (l.hammer && (l.typeNum.empty() || l.typeNum[0] < 1))
        return "hammer needs at least one pair of value 1 (typeNum[0])";
    if (l.boom && (l.typeNum.size() < 2 || l.typeNum[1] < 1))
        return "boom needs at least one pair of value 2 (typeNum[1])";
    if (l.id == 1 && (l.row != 5 || l.column != 5 || tiles != 18))
        return "level 1 must be 5 x 5 with 18 tiles";
    return {};
}

}  // namespace levellimits
