/*
 * Tests the board rules on small boards: generation, shifts toward an edge, the schedule of shift
 * directions, the search for a linkable pair, hammer and bomb, and the limits on level records. A
 * board comes either from Generate, which runs the real creation steps with a seeded random
 * source, or from rows of text, where ids count up from 1 in row-major order. Level cells start at
 * (1, 1) inside a border one cell wide, so four columns span x = 0 to 5. Where chance plays a
 * part, the tests loop over seeds and assert only what must hold for each of them.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "BoardFixtures.h"
#include "game/board/BoardCheck.h"
#include "game/board/LevelCheck.h"
#include "game/board/MergeSchedule.h"

using namespace boardrules;
using boardtest::BoardFromRows;
using boardtest::RowsOf;
using boardtest::SeqRandom;

namespace {

// The generator state sits behind a shared_ptr, so copies of the returned function continue one
// common sequence instead of each replaying it from the seed.
RandomFn Seeded(unsigned long long seed)
{
    auto r = std::make_shared<SeqRandom>(SeqRandom{seed});
    return [r](int lo, int hi) { return (*r)(lo, hi); };
}

// Lists the first TileCountOf(l) cells in map, numbered from 0 in row-major order without the
// border. A test that wants gaps or a faulty record overwrites map afterwards.
LevelLayout Layout(int id, int rows, int cols, std::vector<int> typeNum, bool hammer = false, bool boom = false)
{
    LevelLayout l;
    l.id = id;
    l.row = rows;
    l.column = cols;
    l.typeNum = std::move(typeNum);
    l.hammer = hammer;
    l.boom = boom;
    l.boomTime = 30;
    const int tiles = TileCountOf(l);
    for (int i = 0; i < tiles; ++i)
        l.map.push_back(i);
    return l;
}

// The order matters: tiles must exist before they can be placed, and the index of cells by value
// is built last, from the finished placement.
Board Generate(const LevelLayout& l, unsigned long long seed)
{
    Board b;
    b.CreateTiles(l);
    b.LayoutTiles(l, Seeded(seed));
    b.CreateMapLink();
    return b;
}

// --- generation -----------------------------------------------------------------------

TEST(Generation, CreatesPairsByTypeNumWithHammerAndBombInTheirPlaces)
{
    Board b = Generate(Layout(7, 3, 4, {2, 1, 0, 3}), 1);
    ASSERT_EQ(b.tiles.size(), 12u);
    // Entry i of typeNum is the number of pairs with value i + 1, so {2, 1, 0, 3} gives four 1s,
    // two 2s, no 3s and six 4s, twelve tiles for the 3 by 4 cells.
    const std::vector<int> values{1, 1, 1, 1, 2, 2, 4, 4, 4, 4, 4, 4};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(b.tiles[i].Id, static_cast<int>(i) + 1);
        EXPECT_EQ(b.tiles[i].Value, values[i]);
        EXPECT_EQ(b.tiles[i].TileType, TileTypeEnum::Normal);
    }

    // The hammer goes on the first tile and the bomb on the last, here ids 1 and 4 of four tiles.
    Board s = Generate(Layout(9, 2, 2, {1, 1}, true, true), 1);
    EXPECT_EQ(s.tiles[0].TileType, TileTypeEnum::Harmmer);
    EXPECT_EQ(s.tiles[1].TileType, TileTypeEnum::Normal);
    EXPECT_EQ(s.tiles[2].TileType, TileTypeEnum::Normal);
    EXPECT_EQ(s.tiles[3].TileType, TileTypeEnum::Boom);
    EXPECT_EQ(s.MapHarmmerId, 1);
    EXPECT_EQ(s.MapBoomId, 4);
    EXPECT_TRUE(s.HasBoom());

    // A later level without them keeps the ids, but has no ticking bomb.
    s.CreateTiles(Layout(10, 1, 2, {1}));
    EXPECT_EQ(s.MapBoomId, 4);
    EXPECT_EQ(s.MapHarmmerId, 1);
    EXPECT_FALSE(s.HasBoom());
}

TEST(Generation, LevelOneIsTheFixedLayoutWhateverTheRandomSource)
{
    for (unsigned long long seed : {1ull, 2ull, 99ull}) {
        Board b = Generate(Layout(1, 5, 5, {1, 1, 1, 1, 1, 1, 1, 1, 1}), seed);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(b.TileIdAt(x + 1, y + 1), Level1Layout[y][x]);
        // The loop above reads the grid; these lines ask the tiles themselves, and pin two ids
        // without going through Level1Layout.
        EXPECT_EQ(b.GetTile(10)->X, 1);
        EXPECT_EQ(b.GetTile(9)->X, 5);
        EXPECT_EQ(b.GetTile(9)->Y, 2);
    }
}

TEST(Generation, ShuffleKeepsTheListedCellsAndEmptyCellsReadMinusOne)
{
    LevelLayout l = Layout(5, 3, 4, {2, 2});
    // Four pairs need exactly these 8 cells. A cell number is (y - 1) * 4 + (x - 1) in bordered
    // coordinates, so 5 stands for (2, 2).
    l.map = {0, 2, 3, 5, 6, 8, 10, 11};  // 8 cells of 12
    const std::set<int> listed(l.map.begin(), l.map.end());
    for (unsigned long long seed = 1; seed < 30; ++seed) {
        Board b = Generate(l, seed);
        for (int y = 0; y < b.VirtualRowNum(); ++y) {
            for (int x = 0; x < b.VirtualColumNum(); ++x) {
                const bool border = x == 0 || y == 0 || x == 5 || y == 4;
                const bool want = !border && listed.count((y - 1) * 4 + (x - 1));
                EXPECT_EQ(b.GetPosValue(x, y) > 0, want) << x << "," << y;
                if (want) {
                    EXPECT_EQ(b.GetTile(x, y)->X, x);
                }
            }
        }
        // The index holds -1 for the empty cells and never a border cell.
        ASSERT_TRUE(b.MapCollect.ContainsKey(-1));
        // Each node in the index must lie inside the border, and the cell it points to must hold
        // the value it is filed under.
        for (const auto& e : b.MapCollect.Entries())
            for (const auto& n : e.Nodes) {
                EXPECT_TRUE(n.X >= 1 && n.X <= 4 && n.Y >= 1 && n.Y <= 3);
                EXPECT_EQ(n.GetValue(b), e.Key);
            }
    }
}

TEST(Generation, RemovedTilesStayFindableAndTestInTempPosFollowsThem)
{
    Board b = BoardFromRows({"12", "21"});
    // The result tells whether a hammer fired, so false is the normal outcome for a plain pair;
    // the pair is removed all the same.
    EXPECT_TRUE(b.RemovePair(1, 1, 2, 2, Seeded(1)) == false);
    EXPECT_EQ(b.GetPosValue(1, 1), -1);
    ASSERT_NE(b.GetTile(1, 1), nullptr);
    EXPECT_EQ(b.GetTile(1, 1)->Value, -1);
    b.MergeMapByDir(MergeDirEnum::Right);
    EXPECT_EQ(b.TestInTempPos(1, 1), engine::Vec2(1, 1));  // removed first when packing right
    EXPECT_EQ(b.TestInTempPos(2, 1), engine::Vec2(2, 1));
    // A border cell has no tile to follow, which is reported as (-1, -1).
    EXPECT_EQ(b.TestInTempPos(0, 0), engine::Vec2(-1, -1));
    EXPECT_EQ(b.GetPosValue(0, 1), -1);
    // Coordinates far outside the board read as -1 too, so callers may probe neighbours without a
    // range check.
    EXPECT_EQ(b.GetPosValue(-5, 40), -1);
}

TEST(Generation, ReBuildMapNeverChangesOccupancy)
{
    for (unsigned long long seed = 1; seed < 40; ++seed) {
        Board b = BoardFromRows({"1#2.", "..21", "3#3."});
        const auto before = RowsOf(b);
        b.ReBuildMap(Seeded(seed));
        b.SyncMergeTables();
        const auto after = RowsOf(b);
        // Values may move between cells, so only free against occupied is compared, with empty and
        // removed cells both counting as free.
        for (size_t y = 0; y < before.size(); ++y)
            for (size_t x = 0; x < before[y].size(); ++x)
                EXPECT_EQ(before[y][x] == '.' || before[y][x] == '#', after[y][x] == '.' || after[y][x] == '#');
        // A rebuild must also keep the two directions in step: the cell a live tile believes it is
        // in has to hold that tile's id.
        for (const auto& t : b.tiles) {
            if (t.Value > 0) {
                EXPECT_EQ(b.TileIdAt(t.X, t.Y), t.Id);
            }
        }
    }
}

// --- shifts ---------------------------------------------------------------------------

TEST(Shift, PacksLiveTilesTowardTheEdgeAndSqueezesNeverUsedCellsOut)
{
    // For the row "1.#1", a shift to the left puts live tiles 1 and 3 at the edge in their old
    // order, then removed tile 2, then the cell that never had a tile. A shift to the right
    // mirrors this: empty, 2, 1, 3. The border stays -1 at both ends.
    struct Case {
        MergeDirEnum dir;
        std::vector<int> ids;  // bordered row of width 6
    };
    // Row: -1, tile1 (live), -1, tile2 (removed), tile3 (live), -1.
    for (const Case& c : {Case{MergeDirEnum::Left, {-1, 1, 3, 2, -1, -1}}, Case{MergeDirEnum::Right, {-1, -1, 2, 1, 3, -1}}}) {
        Board b = BoardFromRows({"1.#1"});
        b.MergeMapByDir(c.dir);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(b.MergeIdAt(x, 1), c.ids[static_cast<size_t>(x)]) << static_cast<int>(c.dir) << " x=" << x;
    }
    // The same along a column.
    for (const Case& c : {Case{MergeDirEnum::Top, {-1, 1, 3, 2, -1, -1}}, Case{MergeDirEnum::Bottom, {-1, -1, 2, 1, 3, -1}}}) {
        Board b = BoardFromRows({"1", ".", "#", "1"});
        b.MergeMapByDir(c.dir);
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(b.MergeIdAt(1, y), c.ids[static_cast<size_t>(y)]);
    }
    // Ids are 1, 2 (removed) and 3. Tile 3 slides left from (2, 2) and leaves a cell with no tile
    // at all, which gives null, whereas the removed tile at (2, 1) is still returned.
    Board b = BoardFromRows({"1#", ".1"});
    b.MergeMapByDir(MergeDirEnum::Left);
    EXPECT_EQ(b.TileInMergeMap(2, 1)->Id, 2);  // the removed tile
    EXPECT_EQ(b.TileInMergeMap(2, 2), nullptr);
}

TEST(Shift, AfterAnyShiftTilesKnowTheirCellsAndTheIndexListsTheLiveOnes)
{
    SeqRandom r{7};
    for (int n = 0; n < 300; ++n) {
        // The upper bound of r is exclusive, so boards have 2 to 6 rows and 2 to 7 columns, filled
        // with empty, removed and live cells of three values.
        std::vector<std::string> rows(static_cast<size_t>(2 + r(0, 5)), std::string(static_cast<size_t>(2 + r(0, 6)), '.'));
        for (auto& row : rows)
            for (auto& c : row)
                c = ".#123"[r(0, 5)];
        Board b = BoardFromRows(rows);
        for (int k = 0; k < 3; ++k) {
            // Yields 1 to 4. Three shifts in a row make later ones start from boards that have
            // already been packed.
            b.MergeMapByDir(static_cast<MergeDirEnum>(r(1, 5)));
            b.SyncMergeTables();
        }
        // Counts the live tiles per value straight from the tile list, as an independent measure
        // for the index. Looking up a value with no live tile gives 0, so a list left over for
        // such a value must be empty.
        std::map<int, int> live;
        for (const auto& t : b.tiles) {
            // Holds for removed tiles as well, which keep a cell of their own after a shift.
            EXPECT_EQ(b.TileIdAt(t.X, t.Y), t.Id);
            if (t.Value > 0)
                ++live[t.Value];
        }
        for (const auto& e : b.MapCollect.Entries()) {
            if (e.Key < 0)
                continue;
            EXPECT_EQ(static_cast<int>(e.Nodes.size()), live[e.Key]);
            for (const auto& node : e.Nodes)
                EXPECT_EQ(node.GetValue(b), e.Key);
        }
    }
}

// --- schedule -------------------------------------------------------------------------

TEST(Schedule, ReadsCountsDirectionsAndTheDefault)
{
    using D = MergeDirEnum;
    // step is the schedule as written in a level, entries of a count and a direction letter;
    // inherited is the default in force beforehand; firstSeven is the expected direction of steps
    // 1 to 7.
    struct Case {
        std::vector<std::string> step;
        D inherited;
        std::vector<D> firstSeven;
    };
    // In the first case L covers steps 1 to 4, T step 5 and R the rest, while a lone 2_R covers
    // two steps before the default returns. An x has no end, so entries after it are never
    // reached, and a count of 2147483648, too big for a 32-bit int, acts the same way. Blanks and
    // a plus sign around a count are accepted.
    const std::vector<Case> cases{
        {{"3_L", "5_T", "x_R"}, D::Center, {D::Left, D::Left, D::Left, D::Left, D::Top, D::Right, D::Right}},
        {{"2_R"}, D::Center, {D::Right, D::Right, D::Center, D::Center, D::Center, D::Center, D::Center}},
        {{"2_R"}, D::Bottom, {D::Right, D::Right, D::Bottom, D::Bottom, D::Bottom, D::Bottom, D::Bottom}},
        {{}, D::Center, {D::Center, D::Center, D::Center, D::Center, D::Center, D::Center, D::Center}},
        {{" +2 _B", "0_L", "-3_L", "1_T", "4_Q"}, D::Center, {D::Bottom, D::Bottom, D::Bottom, D::Center, D::Center, D::Center, D::Center}},
        {{"x_L", "3_R"}, D::Center, {D::Left, D::Left, D::Left, D::Left, D::Left, D::Left, D::Left}},
        {{"2147483648_L", "1_R"}, D::Center, {D::Left, D::Left, D::Left, D::Left, D::Left, D::Left, D::Left}},
        {{"2000000000_T"}, D::Center, {D::Top, D::Top, D::Top, D::Top, D::Top, D::Top, D::Top}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        MergeSchedule s;
        // Set before Init, which must leave it in place: in the third case steps 3 to 7 read
        // Bottom.
        s.defaultMergeDir = cases[i].inherited;
        s.Init(cases[i].step);
        for (int step = 1; step <= 7; ++step)
            EXPECT_EQ(s.DirOf(step), cases[i].firstSeven[static_cast<size_t>(step - 1)]) << "case " << i << " step " << step;
    }
    MergeSchedule s;
    std::vector<std::string> bad;
    // "4" has no direction part, so it is reported in bad and passed over; the entry after it
    // still takes effect.
    s.Init({"4", "2_L"}, &bad);
    EXPECT_EQ(bad, std::vector<std::string>{"4"});
    EXPECT_EQ(s.DirOf(2), MergeDirEnum::Left);
}

// --- the board check ------------------------------------------------------------------

TEST(Check, RemembersTheFirstLinkablePairInKeyThenCellOrder)
{
    // The four coordinates are the expected hint, first cell then second. They are compared only
    // for Playable and are otherwise filled with 0.
    struct Case {
        std::vector<std::string> rows;
        CheckOutcome outcome;
        int x1, y1, x2, y2;
    };
    const std::vector<Case> cases{
        // Value 2 is met first (row-major), so its pair wins over the earlier-placed 1s.
        {{"2.2", "1.1"}, CheckOutcome::Playable, 1, 1, 3, 1},
        // Two linkable 1-pairs: the one whose first cell comes first in row-major order.
        {{"1.1", "1.1"}, CheckOutcome::Playable, 1, 1, 3, 1},
        // A before B: the first A that links with any later B.
        {{"121", "232", "141"}, CheckOutcome::Playable, 1, 1, 3, 1},
        {{"....", "...."}, CheckOutcome::Cleared, 0, 0, 0, 0},
        {{"#..#"}, CheckOutcome::Cleared, 0, 0, 0, 0},
        {{"12345", "31524", "45231"}, CheckOutcome::Dead, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Board b = BoardFromRows(cases[i].rows);
        HintPair h;
        EXPECT_EQ(CheckMap(b, -1, -1, -1, -1, h), cases[i].outcome) << "case " << i;
        if (cases[i].outcome == CheckOutcome::Playable) {
            EXPECT_EQ((std::array<int, 4>{h.X1, h.Y1, h.X2, h.Y2}),
                      (std::array<int, 4>{cases[i].x1, cases[i].y1, cases[i].x2, cases[i].y2}))
                << "case " << i;
        }
    }
}

TEST(Check, AListWhoseFirstNodeIsDeadIsSkippedUntilTheRebuild)
{
    // Remove (1,1) and (1,2) behind the index's back: the stale first node of list 1 hides
    // the live pair (3,1)/(5,1); the lone 3 keeps the board from counting as cleared.
    Board b = BoardFromRows({"1.1.13", "1....."});
    // SetPosValue changes the cell's tile but not the index, so the list for value 1 still starts
    // with (1, 1), which now reads -1.
    b.SetPosValue(1, 1, -1);
    b.SetPosValue(1, 2, -1);
    HintPair h;
    EXPECT_EQ(CheckMap(b, -1, -1, -1, -1, h), CheckOutcome::PlayableAfterRebuild);
    // The hint must come from the rebuilt index, where the dead nodes are gone and the live pair
    // is the first to be found.
    EXPECT_EQ((std::array<int, 4>{h.X1, h.Y1, h.X2, h.Y2}), (std::array<int, 4>{3, 1, 5, 1}));

    // Without the lone tile the walk alone would call it cleared; live tiles forbid that.
    Board c = BoardFromRows({"1.1.1", "1...."});
    c.SetPosValue(1, 1, -1);
    c.SetPosValue(1, 2, -1);
    EXPECT_EQ(CheckMap(c, -1, -1, -1, -1, h), CheckOutcome::PlayableAfterRebuild);
}

TEST(Check, ChangeLinkMapTakesOutOneNodeOrNothing)
{
    Board b = BoardFromRows({"1.1"});
    // Adds up the nodes of all lists, including the one for empty cells: "1.1" has two 1s and one
    // empty cell, so it starts at 3.
    const auto count = [&] {
        size_t n = 0;
        for (const auto& e : b.MapCollect.Entries())
            n += e.Nodes.size();
        return n;
    };
    ChangeLinkMap(b, -1, -1);
    EXPECT_EQ(count(), 3u);
    ChangeLinkMap(b, 0, 0);  // a border cell is never indexed
    EXPECT_EQ(count(), 3u);
    ChangeLinkMap(b, 2, 1);  // the empty cell under -1
    EXPECT_EQ(count(), 2u);
    // The same cell again finds no node to take out, so repeating the call changes nothing.
    ChangeLinkMap(b, 2, 1);
    EXPECT_EQ(count(), 2u);
    // The list for -1 is now empty but still present, so Find returns it rather than null.
    EXPECT_FALSE(b.MapCollect.Find(-1)->size());
}

TEST(Check, AFailedHintJudgementZeroesTheHintCorners)
{
    // The only equal pair, the 1s in opposite corners, would need a path with three bends around
    // the outside, so the board is dead.
    Board b = BoardFromRows({"123", "456", "781"});
    HintPair h;
    // Preset to values other than zero so that a reset can be seen. The corner is cleared by the
    // failed search, while LinkType keeps what it held.
    h.Link.Z1 = {4, 4};
    h.Link.LinkType = LineLinkType::TwoPoint;
    EXPECT_EQ(CheckMap(b, -1, -1, -1, -1, h), CheckOutcome::Dead);
    EXPECT_EQ(h.Link.Z1, engine::Vec2(0, 0));
    EXPECT_EQ(h.Link.LinkType, LineLinkType::TwoPoint);
}

// --- hammer and bomb ------------------------------------------------------------------

TEST(Hammer, PicksTwoTilesOfItsValueElseOfAnotherValueElseNone)
{
    // Tile 1 is the hammer (value 1).
    struct Case {
        // Tiles 1 and 2 are removed in each case. "1111" leaves two more 1s as the target; "11.."
        // over "2233" leaves only other values, so the pair is of 2s or 3s; "11.." alone leaves
        // nothing, so no hammer fires. A targetValue of 0 means any value but 1.
        std::vector<std::string> rows;
        bool fires;
        int targetValue;
    };
    for (const Case& c : {Case{{"1111", "2233"}, true, 1}, Case{{"11..", "2233"}, true, 0}, Case{{"11.."}, false, 0}}) {
        for (unsigned long long seed = 1; seed < 20; ++seed) {
            Board b = BoardFromRows(c.rows);
            b.tiles[0].TileType = TileTypeEnum::Harmmer;
            // Copied before the removal, as the position of the hammer's partner.
            const auto other = b.tiles[1];
            const bool fired = b.RemovePair(1, 1, other.X, other.Y, Seeded(seed));
            ASSERT_EQ(fired, c.fires);
            if (!fired)
                continue;
            const auto& t = b.HarmmerTarget;
            EXPECT_EQ(b.HarmmerStartPos, engine::Vec2(1, 1));
            // The target packs two cells into one vector, (x, y) and (z, w). They must be distinct
            // and hold the same value, and that value is still positive, so RemovePair only names
            // the target and leaves its tiles on the board.
            const int v1 = b.GetPosValue(int(t.x), int(t.y)), v2 = b.GetPosValue(int(t.z), int(t.w));
            EXPECT_EQ(v1, v2);
            EXPECT_GT(v1, 0);
            EXPECT_FALSE(t.x == t.z && t.y == t.w);
            if (c.targetValue) {
                EXPECT_EQ(v1, c.targetValue);
            } else {
                EXPECT_NE(v1, 1);
            }
        }
    }
}

TEST(Bomb, PairsTheBombWithAnyPartnerAndStopsWhenRemovedOrRunOut)
{
    // The bomb is tile 1, a 2 at (1, 1). The other 2s are at (3, 2), (1, 3) and (3, 3), which
    // makes three possible partners. Text rows carry no bomb, so its state is filled in by hand
    // below.
    Board b = BoardFromRows({"2.3", "3.2", "2.2"});
    b.levelHasBoom = true;
    b.MapBoomId = 1;
    b.tiles[0].TileType = TileTypeEnum::Boom;
    b.boomTotalTime = b.boomTimeLeft = 30;
    std::set<std::pair<float, float>> partners;
    // Created once, outside the loop: a fresh generator with the same seed would pick the same
    // partner in each of the 60 draws.
    const RandomFn random = Seeded(5);
    for (int n = 0; n < 60; ++n) {
        const Vec4 p = b.GetBoomPairs(random);
        EXPECT_EQ(p.x, 1);
        EXPECT_EQ(p.y, 1);
        partners.insert({p.z, p.w});
    }
    EXPECT_EQ(partners.size(), 3u);  // linkable or not
    b.boomTimeLeft = 7.5f;
    // This is the share of time used up, not what is left: 1 - 7.5 / 30 = 0.75.
    EXPECT_FLOAT_EQ(b.GetBoomTime(), 0.75f);
    // Removing the bomb's own tile is enough to stop it, with levelHasBoom still set. From then on
    // the pair comes back as all zeros.
    b.SetPosValue(1, 1, -1);
    EXPECT_FALSE(b.HasBoom());
    EXPECT_TRUE(b.GetBoomPairs(Seeded(1)).IsZero());
}

// --- record limits ---------------------------------------------------------------------

TEST(LevelLimits, NamesEveryBrokenLimitAndWarnsOfDesignFaults)
{
    // reasons is the number of broken limits CheckLevelLayout should name, warnings the number of
    // remarks from LevelWarnings, which also looks at the schedule in step.
    struct Case {
        LevelLayout level;
        std::vector<std::string> step;
        size_t reasons;
        size_t warnings;
    };
    // The valid base record: six pairs make 12 tiles, placed on cells 0 to 11 of 16. The next
    // three records each spoil only map: 11 cells for 12 tiles, cell 16 when the last is 15, and
    // cell 0 listed twice.
    LevelLayout ok = Layout(3, 4, 4, {2, 2, 2});
    LevelLayout tooFew = ok;
    tooFew.map.pop_back();
    LevelLayout outside = ok;
    outside.map.back() = 16;
    LevelLayout twice = ok;
    twice.map.back() = 0;
    // Asks for a hammer while typeNum gives value 1 no pairs; the bomb record after it has just
    // one value.
    LevelLayout hammer = Layout(3, 4, 4, {0, 2}, true, false);
    LevelLayout boom = Layout(3, 4, 4, {2}, false, true);
    // Level 1 on a 4 by 4 board is refused, since that level has a fixed 5 by 5 layout; oneOk has
    // the matching size.
    LevelLayout one = Layout(1, 4, 4, {2, 2});
    LevelLayout oneOk = Layout(1, 5, 5, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    LevelLayout huge = Layout(3, 41, 2, {1});
    // A malformed entry such as "4" only warns. Level 1 warns when its schedule is empty or opens
    // with L, and stays quiet when it opens with C, even if L follows later.
    for (const Case& c : std::vector<Case>{{ok, {"3_L", "x_R"}, 0, 0}, {tooFew, {}, 1, 0}, {outside, {}, 1, 0},
                                           {twice, {}, 1, 0}, {hammer, {}, 1, 0}, {boom, {}, 1, 0}, {one, {}, 1, 1},
                                           {ok, {"4"}, 0, 1}, {huge, {}, 1, 0}, {oneOk, {"2_L"}, 0, 1},
                                           {oneOk, {"3_C", "x_L"}, 0, 0}, {oneOk, {}, 0, 1}, {oneOk, {"x_C"}, 0, 0}}) {
        const auto why = CheckLevelLayout(c.level);
        // Prints the first reason when the count is off, with a placeholder because the list may
        // be empty.
        EXPECT_EQ(why.size(), c.reasons) << (why.empty() ? std::string("(none)") : why[0]);
        const auto warn = LevelWarnings(c.level, c.step);
        EXPECT_EQ(warn.size(), c.warnings) << (warn.empty() ? std::string("(none)") : warn[0]);
    }
}

}  // namespace
