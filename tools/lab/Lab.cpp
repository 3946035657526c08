/*
 * Answers requests about a board or a merge schedule by running the shared board rules on JSON
 * input. Each command checks its fields first and throws LabError on a bad one, then builds a
 * Board or MergeSchedule, calls the rules and turns the result back into JSON. Tables come in with
 * a ring of -1 around the level, so x and y count from the ring and the board itself is two cells
 * smaller each way. Nothing is kept between calls; Judge alone carries link state, from one pair
 * to the next within a request.
 */
#include "Lab.h"

#include "LabShared.h"
#include "game/board/BoardCheck.h"
#include "game/board/BoardJudge.h"
#include "game/board/LevelCheck.h"
#include "game/board/MergeSchedule.h"

namespace lab {

using namespace boardrules;

// Center leaves the switch to share the last return, which also covers a value outside the enum.
// DirFromJson accepts each name returned here.
const char* DirName(MergeDirEnum d)
{
    switch (d) {
    case MergeDirEnum::Left:
        return "Left";
    case MergeDirEnum::Right:
        return "Right";
    case MergeDirEnum::Top:
        return "Top";
    case MergeDirEnum::Bottom:
        return "Bottom";
    case MergeDirEnum::Center:
        break;
    }
    return "Center";
}

// A null field counts as Center, so a request may leave the direction out. Long names are matched
// here, while L, R, T and B go on to ParseMergeDir.
MergeDirEnum DirFromJson(const Json& j, const char* field)
{
    if (j.is_null())
        return MergeDirEnum::Center;
    if (!j.is_string())
        throw LabError(std::string(field) + " must be a text: L, R, T, B or C (or Left, Right, Top, Bottom, Center)");
    const std::string s = j.get<std::string>();
    if (s == "Left")
        return MergeDirEnum::Left;
    if (s == "Right")
        return MergeDirEnum::Right;
    if (s == "Top")
        return MergeDirEnum::Top;
    if (s == "Bottom")
        return MergeDirEnum::Bottom;
    if (s == "C" || s == "Center")
        return MergeDirEnum::Center;
    // Both spellings of Center have returned by now, so a Center from the parser is taken to mean
    // a text it doesn't know.
    const MergeDirEnum d = ParseMergeDir(s);
    if (d == MergeDirEnum::Center)
        throw LabError(std::string(field) + " \"" + s + "\" is not a direction");
    return d;
}

namespace {

// Returns the table as rows[y][x], ring included. Callers rely on its checks: the rows are equally
// long, there are at least 3 each way, and the ring holds only -1.
std::vector<std::vector<int>> ReadTable(const Json& j, const char* field)
{
    if (!j.is_array() || j.size() < 3)
        throw LabError(std::string(field) + " must be an array of at least 3 bordered rows");
    std::vector<std::vector<int>> rows;
    for (size_t y = 0; y < j.size(); ++y) {
        const Json& row = j[y];
        if (!row.is_array() || row.size() < 3)
            throw LabError(std::string(field) + " row " + std::to_string(y) + " must be an array of at least 3 cells");
        // Comparing with row 0 lets later loops use rows[0].size() as the width of every row.
        if (!rows.empty() && row.size() != rows[0].size())
            throw LabError(std::string(field) + " row " + std::to_string(y) + " has " + std::to_string(row.size()) +
                           " cells, row 0 has " + std::to_string(rows[0].size()));
        std::vector<int> cells;
        for (const Json& c : row) {
            if (!c.is_number_integer())
                throw LabError(std::string(field) + " row " + std::to_string(y) + " holds a cell that is not an integer");
            cells.push_back(c.get<int>());
        }
        rows.push_back(std::move(cells));
    }
    // The limit counts level cells, so the ring adds 2 to each side.
    if (rows.size() > size_t(kMaxBoardSide) + 2 || rows[0].size() > size_t(kMaxBoardSide) + 2)
        throw LabError(std::string(field) + " is larger than " + std::to_string(kMaxBoardSide) + " level cells a side");
    const size_t h = rows.size(), w = rows[0].size();
    // In a table 5 wide and 4 high, the ring is columns 0 and 4 and rows 0 and 3.
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            if ((y == 0 || x == 0 || y == h - 1 || x == w - 1) && rows[y][x] != -1)
                throw LabError(std::string(field) + " cell (" + std::to_string(x) + ", " + std::to_string(y) +
                               ") is on the border ring and must be -1");
    return rows;
}

Json CellJson(engine::Vec2 v) { return Json::array({static_cast<int>(v.x), static_cast<int>(v.y)}); }

}  // namespace

// Here the cells hold picture values, unlike the table of Shift, which holds tile ids. A left-out
// board arrives as null and is refused by ReadTable.
Board BoardFromJson(const Json& j)
{
    const auto rows = ReadTable(j, "board");
    Board b;
    // The size passed on leaves the ring out: a table of 8 by 6 makes a board of 6 by 4.
    b.Resize(static_cast<int32_t>(rows[0].size()) - 2, static_cast<int32_t>(rows.size()) - 2);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[0].size(); ++x) {
            const int v = rows[y][x];
            if (v == -1)
                continue;
            if (v < 1)
                throw LabError("board cell (" + std::to_string(x) + ", " + std::to_string(y) +
                               ") must be -1 (empty) or a picture value of 1 or more");
            // Every filled cell gets a tile of its own, so two cells with the same picture still
            // have different ids.
            b.SetTileId(static_cast<int32_t>(x), static_cast<int32_t>(y), b.AddTile(v));
        }
    }
    b.CreateMapLink();
    return b;
}

// The link type and both corner cells are written even when linked is false. They then show
// whatever the judge left in the state, so a caller should look at linked first.
Json LinkJson(bool linked, const LinkOutputs& out)
{
    return Json{{"linked", linked},
                {"linkType", static_cast<int>(out.LinkType)},
                {"z1", CellJson(out.Z1)},
                {"z2", CellJson(out.Z2)}};
}

Json Judge(const Json& request)
{
    const Board b = BoardFromJson(request.value("board", Json()));
    // value returns a temporary, which the const reference keeps alive to the end of the function.
    // Without pairs the answer is an empty list.
    const Json& pairs = request.value("pairs", Json::array());
    if (!pairs.is_array())
        throw LabError("pairs must be an array of [x1, y1, x2, y2]");
    const BoardJudge judge = JudgeOf(b);
    LinkOutputs state;  // carried from pair to pair, as ControlManager's fields are
    Json results = Json::array();
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Json& p = pairs[i];
        // The types are checked before the conversions to int below. One bad pair throws, and the
        // results of the pairs before it are lost with it.
        if (!p.is_array() || p.size() != 4 || !std::all_of(p.begin(), p.end(), [](const Json& v) { return v.is_number_integer(); }))
            throw LabError("pair " + std::to_string(i) + " must be [x1, y1, x2, y2]");
        const int x1 = p[0], y1 = p[1], x2 = p[2], y2 = p[3];
        if (!b.InBoard(x1, y1) || !b.InBoard(x2, y2))
            throw LabError("pair " + std::to_string(i) + " names a cell outside the board");
        const bool linked = judge.TileIsLink(x1, y1, x2, y2, state);
        results.push_back(LinkJson(linked, state));
    }
    return Json{{"results", results}};
}

// Runs the board check once and reports its outcome, its log lines and, for a playable board, the
// pair it found.
Json Check(const Json& request)
{
    Board b = BoardFromJson(request.value("board", Json()));
    HintPair hint;
    const CheckOutcome outcome = CheckMap(b, -1, -1, -1, -1, hint);
    Json answer;
    Json log = Json::array();
    switch (outcome) {
    case CheckOutcome::Playable:
        answer["outcome"] = "playable";
        log.push_back("不是死局，游戏继续");
        break;
    case CheckOutcome::Cleared:
        answer["outcome"] = "cleared";
        log.push_back("游戏结束，恭喜过关");
        break;
    // Gives the same outcome text as a board that is playable at once; the log and secondPass tell
    // the two apart.
    case CheckOutcome::PlayableAfterRebuild:
        answer["outcome"] = "playable";
        log.push_back("死局，重新检测");
        log.push_back("不是死局，游戏继续");
        break;
    case CheckOutcome::Dead:
        answer["outcome"] = "dead";
        log.push_back("死局，重新检测");
        log.push_back("死局,重新排列");
        break;
    }
    answer["secondPass"] = outcome == CheckOutcome::PlayableAfterRebuild || outcome == CheckOutcome::Dead;
    // The hint is read only for the two playable outcomes, so the answer has no pair or link
    // fields for a cleared or dead board.
    if (outcome == CheckOutcome::Playable || outcome == CheckOutcome::PlayableAfterRebuild) {
        answer["pair"] = Json::array({hint.X1, hint.Y1, hint.X2, hint.Y2});
        answer["linkType"] = static_cast<int>(hint.Link.LinkType);
        answer["z1"] = CellJson(hint.Link.Z1);
        answer["z2"] = CellJson(hint.Link.Z2);
    }
    answer["log"] = log;
    return answer;
}

// Performs one merge on a table of tile ids and returns the ids where they stand afterwards, so a
// caller can follow each tile.
Json Shift(const Json& request)
{
    const auto rows = ReadTable(request.value("tiles", Json()), "tiles");
    std::set<int> removed;
    for (const Json& id : request.value("removed", Json::array())) {
        if (!id.is_number_integer())
            throw LabError("removed must be an array of tile ids");
        removed.insert(id.get<int>());
    }
    int maxId = 0;
    std::set<int> seen;
    for (const auto& row : rows)
        for (int id : row) {
            if (id == -1)
                continue;
            // The upper bound also limits the loop below, which adds a tile for each number up to
            // the largest id.
            if (id < 1 || id > 100000)
                throw LabError("tile ids must be -1 (no tile) or 1 .. 100000, not " + std::to_string(id));
            if (!seen.insert(id).second)
                throw LabError("tile id " + std::to_string(id) + " stands on two cells");
            maxId = std::max(maxId, id);
        }
    Board b;
    b.Resize(static_cast<int32_t>(rows[0].size()) - 2, static_cast<int32_t>(rows.size()) - 2);
    // Relies on AddTile numbering the tiles from 1 upwards, so gaps are filled to keep the ids in
    // step with the table. With 2 and 5 on the table and 5 removed, five tiles are added; only
    // tile 2 gets value 1 and the others -1.
    for (int id = 1; id <= maxId; ++id)
        b.AddTile(removed.count(id) || !seen.count(id) ? -1 : 1);
    // Removed tiles are put on their cells too; what marks them as gone is their value of -1.
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[0].size(); ++x)
            if (rows[y][x] != -1)
                b.SetTileId(static_cast<int32_t>(x), static_cast<int32_t>(y), rows[y][x]);
    const MergeDirEnum dir = DirFromJson(request.value("dir", Json()), "dir");
    b.MergeMapByDir(dir);
    Json out = Json::array();
    for (int32_t y = 0; y < b.VirtualRowNum(); ++y) {
        Json row = Json::array();
        for (int32_t x = 0; x < b.VirtualColumNum(); ++x)
            row.push_back(b.MergeIdAt(x, y));
        out.push_back(row);
    }
    return Json{{"dir", DirName(dir)}, {"tiles", out}};
}

Json Schedule(const Json& request)
{
    MergeSchedule s;
    // Set before Init, which can replace it with a default found in the entries. The answer
    // reports the value left afterwards.
    s.defaultMergeDir = DirFromJson(request.value("default", Json()), "default");
    const Json& step = request.value("step", Json::array());
    // Checked here so that a wrong element gives a LabError instead of the JSON library's own type
    // error.
    if (!step.is_array() || !std::all_of(step.begin(), step.end(), [](const Json& e) { return e.is_string(); }))
        throw LabError("step must be an array of texts \"N_D\"");
    std::vector<std::string> entries = step.get<std::vector<std::string>>();
    std::vector<std::string> skipped;
    s.Init(entries, &skipped);
    // Range-checked as a number before it becomes an int: a huge one must not overflow the cast.
    const Json count = request.value("steps", Json(std::max<int>(static_cast<int>(s.mergeSteps.size()) + 3, 10)));
    if (!count.is_number() || !(count.get<double>() >= 0 && count.get<double>() <= MergeSchedule::kMaxScheduledSteps))
        throw LabError("steps must be 0 .. " + std::to_string(MergeSchedule::kMaxScheduledSteps));
    // Without a steps field, three more than the scheduled steps are listed, but at least 10: 4
    // steps give 10, and 12 give 15. A fraction is cut, so 2.7 lists 2.
    const int steps = count.get<int>();
    Json dirs = Json::array();
    // Removals are counted from 1, so the first direction listed belongs to the first removal.
    for (int i = 1; i <= steps; ++i)
        dirs.push_back(DirName(s.DirOf(i)));
    return Json{{"directions", dirs}, {"default", DirName(s.defaultMergeDir)}, {"skipped", skipped}};
}

}  // namespace lab
