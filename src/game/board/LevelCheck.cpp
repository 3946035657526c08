/*
 * Checks a level record before a board is built from it and collects the reasons as text.
 * CheckLevelLayout compares the map with the tile count from TileCountOf and with the board's
 * size, while LevelWarnings runs the step list through a MergeSchedule to see whether the tutorial
 * would shift.
 */
#include "game/board/LevelCheck.h"

#include <set>

#include "game/board/MergeSchedule.h"

namespace boardrules {

int32_t TileCountOf(const LevelLayout& level)
{
    // Summed in 64 bits and capped, so large counts cannot overflow the int32_t result. Entries of
    // zero or less add nothing: {3, 0, -2, 4} gives 6 + 8 = 14.
    int64_t n = 0;
    for (int32_t c : level.typeNum)
        if (c > 0)
            n += 2 * static_cast<int64_t>(c);
    return n > 1'000'000 ? 1'000'000 : static_cast<int32_t>(n);
}

std::vector<std::string> CheckLevelLayout(const LevelLayout& level)
{
    std::vector<std::string> why;
    auto str = [](auto v) { return std::to_string(v); };
    if (level.row < 1 || level.column < 1 || level.row > kMaxBoardSide || level.column > kMaxBoardSide) {
        why.push_back("board size " + str(level.column) + "x" + str(level.row) + " is outside 1.." +
                      str(kMaxBoardSide));
        return why;  // the cell checks below need a sane size
    }
    const int32_t tiles = TileCountOf(level);
    if (static_cast<int64_t>(level.map.size()) != tiles)
        why.push_back("map lists " + str(level.map.size()) + " cells but typeNum creates " + str(tiles) + " tiles");
    // Both sides are at most kMaxBoardSide here, so the product cannot overflow. A 5x5 board has
    // 25 cells and accepts entries 0 to 24.
    const int32_t cells = level.row * level.column;
    std::set<int32_t> seen;
    for (size_t i = 0; i < level.map.size(); ++i) {
        const int32_t c = level.map[i];
        // The range test comes first, so an outside entry never enters seen and is reported as
        // outside each time it occurs, not as a repeat.
        if (c < 0 || c >= cells)
            why.push_back("map entry " + str(i) + " = " + str(c) + " is outside the " + str(cells) + " cells");
        else if (!seen.insert(c).second)
            why.push_back("map lists cell " + str(c) + " twice");
    }
    if (level.hammer && (level.typeNum.empty() || level.typeNum[0] < 1))
        why.push_back("hammer is set but typeNum[0] is below 1");
    if (level.boom && (level.typeNum.size() < 2 || level.typeNum[1] < 1))
        why.push_back("boom is set but typeNum[1] is below 1");
    if (level.id == 1 && (level.row != 5 || level.column != 5 || tiles != 18))
        why.push_back("level 1 must be 5x5 with 18 tiles (the tutorial layout), not " + str(level.column) + "x" +
                      str(level.row) + " with " + str(tiles));
    return why;
}

std::vector<std::string> LevelWarnings(const LevelLayout& level, const std::vector<std::string>& step)
{
    std::vector<std::string> why;
    for (const std::string& entry : step)
        if (entry.find('_') == std::string::npos)
            why.push_back("step entry \"" + entry + "\" has no \"_\"");
    if (level.id == 1) {
        // The tutorial's three guided removals must not move any tile, whatever default
        // direction the level played before left behind.
        for (int d = 0; d <= 4; ++d) {
            MergeSchedule schedule;
            schedule.defaultMergeDir = static_cast<MergeDirEnum>(d);
            schedule.Init(step);
            bool shifts = false;
            for (int32_t s = 1; s <= 3; ++s)
                shifts = shifts || schedule.DirOf(s) != MergeDirEnum::Center;
            if (shifts) {
                // Direction 0 is tried first and has its own text; a shift found only under a
                // later direction blames the inherited default. The break keeps this to one
                // warning per level.
                why.push_back(d == 0 ? "level 1 shifts during the tutorial's first three steps"
                                     : "level 1 shifts during the tutorial when a level before it left a default "
                                       "direction (give it steps 1-3 Center, e.g. \"3_C\")");
                break;
            }
        }
    }
    return why;
}

}  // namespace boardrules
