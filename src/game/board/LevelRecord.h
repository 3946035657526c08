// From a level record to the board rules' input, and the record's limits as reasons.
// Header-only so the level lab can use it without the game library.
#pragma once

#include <string>
#include <vector>

#include "game/board/LevelCheck.h"
#include "game/config/XlsxInfo.h"

namespace boardrules {

inline LevelLayout LayoutOf(const XlsxInfo::LevelInfo& level)
{
    LevelLayout l;
    l.id = level.id;
    l.row = level.row;
    l.column = level.column;
    l.typeNum = level.typeNum;
    l.map = level.map;
    l.hammer = level.hammer;
    l.boom = level.boom;
    l.boomTime = level.boomTime;
    return l;
}

// Every limit of the board generator the record breaks; empty when it is sound.
inline std::vector<std::string> CheckLevelRecord(const XlsxInfo::LevelInfo& level)
{
    return CheckLevelLayout(LayoutOf(level));
}

inline std::vector<std::string> LevelRecordWarnings(const XlsxInfo::LevelInfo& level)
{
    return LevelWarnings(LayoutOf(level), level.step);
}

}  // namespace boardrules
