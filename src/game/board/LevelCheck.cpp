#include "game/board/LevelCheck.h"

#include <set>

#include "game/board/MergeSchedule.h"

namespace boardrules {

int32_t TileCountOf(const LevelLayout& level)
{
    int64_t n = 0;
    for (int32_t c : level.typeNum)
        if (c > 0)
            n += 2 * static_cast<int64_t>(c);
    return n > 1'000'000 ? 1'000'000 : static_cast<int32_t>(n);
}

std::vector<std::string> CheckLevelLayout(const LevelLayout& level, const std::vector<std::string>& step)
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
    const int32_t cells = level.row * level.column;
    std::set<int32_t> seen;
    for (size_t i = 0; i < level.map.size(); ++i) {
        const int32_t c = level.map[i];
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
    for (const std::string& entry : step)
        if (entry.find('_') == std::string::npos)
            why.push_back("step entry \"" + entry + "\" has no \"_\"");
    if (level.id == 1) {
        // The tutorial's three guided removals must not move any tile.
        MergeSchedule schedule;
        schedule.Init(step);
        for (int32_t s = 1; s <= 3; ++s)
            if (schedule.DirOf(s) != MergeDirEnum::Center)
                why.push_back("level 1 shifts on step " + str(s) + " (the tutorial needs steps 1-3 still)");
    }
    return why;
}

}  // namespace boardrules
