/*
 * Checks the link type and corners that the board judge reports for a pair of tiles, first on
 * hand-written boards and then on random ones. The hand-written table goes through one
 * parameterised test that presets the outputs, so it also shows what the judge leaves untouched.
 * The random test works out its own answers from plain cell reads: a breadth-first search gives
 * the fewest corners, and a walk along four rays gives the exact corner cells. Tiles are numbered
 * from 1, because index 0 is an empty border that links may pass through.
 */
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <random>

#include "BoardFixtures.h"
#include "game/board/BoardJudge.h"

using boardrules::Board;
using boardrules::LinkOutputs;
using engine::Vec2;
using boardtest::BoardFromRows;

namespace {

struct JudgeCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> rows;
    int x1, y1, x2, y2;
    bool linked;
    LineLinkType type;
    Vec2 z1, z2;  // expected, after presetting both to (9, 9) and the type to OnePoint
};

class JudgeTable : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeTable, LeavesTheTypeAndCornersThePartDescribes)
{
    const JudgeCase& c = GetParam();
    Board b = BoardFromRows(c.rows);
    LinkOutputs out;
    // The presets reveal which outputs get written. (9, 9) lies outside all boards of the table,
    // so finding it afterwards means that corner was not set.
    out.LinkType = LineLinkType::OnePoint;
    out.Z1 = {9, 9};
    out.Z2 = {9, 9};
    EXPECT_EQ(boardrules::JudgeOf(b).TileIsLink(c.x1, c.y1, c.x2, c.y2, out), c.linked);
    EXPECT_EQ(out.LinkType, c.type);
    EXPECT_EQ(out.Z1, c.z1);
    EXPECT_EQ(out.Z2, c.z2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeTable,
    ::testing::Values(
        // Straight links leave both corners as they were.
        JudgeCase{"horizontal_neighbours", {"11", "23"}, 1, 1, 2, 1, true, LineLinkType::NonePoint, {9, 9}, {9, 9}},
        JudgeCase{"vertical_neighbours", {"12", "13"}, 1, 1, 1, 2, true, LineLinkType::NonePoint, {9, 9}, {9, 9}},
        JudgeCase{"straight_gap", {"1..1", "2345"}, 1, 1, 4, 1, true, LineLinkType::NonePoint, {9, 9}, {9, 9}},
        // One corner: (x1, y2) wins over (x2, y1); Z2 is left alone.
        JudgeCase{"corner_first_column", {"1..", "...", "..1"}, 1, 1, 3, 3, true, LineLinkType::OnePoint, {1, 3},
                  {9, 9}},
        JudgeCase{"corner_second_row", {"1..", "2..", "3.1"}, 1, 1, 3, 3, true, LineLinkType::OnePoint, {3, 1},
                  {9, 9}},
        // Same column, a tile between: nearest free cell of the right ray.
        JudgeCase{"column_blocked_right_ray", {".1.", ".2.", ".1."}, 2, 1, 2, 3, true, LineLinkType::TwoPoint,
                  {3, 3}, {3, 1}},
        // Top row, (2,1) and (1,2) taken: right and left rays fail, down stops, up finds (1,0).
        JudgeCase{"top_row_up_ray", {"121", "2.2"}, 1, 1, 3, 1, true, LineLinkType::TwoPoint, {3, 0}, {1, 0}},
        // Left column, everything between taken: along the left border.
        JudgeCase{"left_border", {"14.", "2..", "3..", "14."}, 1, 1, 1, 4, true, LineLinkType::TwoPoint, {0, 4},
                  {0, 1}},
        // Opposite corners of a full board need three corners: rejected, type kept, corners zeroed.
        JudgeCase{"opposite_corners_full", {"123", "456", "781"}, 1, 1, 3, 3, false, LineLinkType::OnePoint,
                  {0, 0}, {0, 0}},
        JudgeCase{"three_corners_needed", {"1.2", "345", "6.1"}, 1, 1, 3, 3, false, LineLinkType::OnePoint, {0, 0},
                  {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- independent brute force -------------------------------------------------------------

constexpr std::array<std::array<int, 2>, 4> kDirs{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// Fewest corners of a path through empty cells from a to b (0-1 BFS over cell, direction);
// 3 means none with at most two.
int BfsTurns(const Board& b, int x1, int y1, int x2, int y2)
{
    const int W = b.VirtualColumNum();
    const int H = b.VirtualRowNum();
    // One state per cell and direction of arrival, because the same cell can be cheap from one
    // side and cost a corner more from another. 99 means not reached yet.
    std::vector<int> dist(static_cast<size_t>(W * H * 4), 99);
    // With W = 5, cell (3, 1) entered in direction 2 sits at (1 * 5 + 3) * 4 + 2 = 34.
    auto at = [&](int x, int y, int d) -> int& { return dist[static_cast<size_t>((y * W + x) * 4 + d)]; };
    // The range tests come first so that GetPosValue is asked only about cells on the board.
    auto empty = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && b.GetPosValue(x, y) == -1; };
    std::deque<std::array<int, 4>> q;  // x, y, dir, turns
    int best = 3;
    for (int d = 0; d < 4; ++d) {
        const int nx = x1 + kDirs[d][0], ny = y1 + kDirs[d][1];
        // The target holds a tile, so it has to be tested before empty(), which would turn it
        // down.
        if (nx == x2 && ny == y2)
            return 0;
        if (empty(nx, ny)) {
            at(nx, ny, d) = 0;
            q.push_back({nx, ny, d, 0});
        }
    }
    while (!q.empty()) {
        auto [x, y, d, t] = q.front();
        q.pop_front();
        // A state can be queued again with fewer corners before its first entry is taken; the
        // older entry is then out of date.
        if (t > at(x, y, d))
            continue;
        for (int d2 = 0; d2 < 4; ++d2) {
            const int t2 = t + (d2 != d ? 1 : 0);
            if (t2 > 2)
                continue;
            const int nx = x + kDirs[d2][0], ny = y + kDirs[d2][1];
            // The first hit need not be the cheapest: one state may turn into the target for 2
            // corners while another, still queued, goes straight in for 1. So the search goes on
            // and keeps the minimum.
            if (nx == x2 && ny == y2) {
                best = std::min(best, t2);
                continue;
            }
            if (empty(nx, ny) && at(nx, ny, d2) > t2) {
                at(nx, ny, d2) = t2;
                // Steps without a new corner go to the front and the others to the back, which
                // keeps the queue ordered by corner count.
                if (t2 == t)
                    q.push_front({nx, ny, d2, t2});
                else
                    q.push_back({nx, ny, d2, t2});
            }
        }
    }
    return best;
}

// Every cell strictly between two cells of one line is empty (and they do share a line).
bool SegmentClear(const Board& b, int ax, int ay, int bx, int by)
{
    // The loop below would not end for cells off a common line: from (1, 1) to (3, 2) it would
    // step to (2, 2), (3, 3) and on past the target.
    if (ax != bx && ay != by)
        return false;
    // Each difference of comparisons gives -1, 0 or 1, the step towards b. Neighbours have no cell
    // between them and count as clear.
    const int dx = (bx > ax) - (bx < ax), dy = (by > ay) - (by < ay);
    for (int x = ax + dx, y = ay + dy; x != bx || y != by; x += dx, y += dy)
        if (b.GetPosValue(x, y) != -1)
            return false;
    return true;
}

// Tells whether a path from a to b can turn at c, which must be empty and see both ends along
// clear lines. A corner that coincides with an end is refused, since that path would really have
// one corner fewer.
bool CornerUsable(const Board& b, int cx, int cy, int ax, int ay, int bx, int by)
{
    if ((cx == ax && cy == ay) || (cx == bx && cy == by))
        return false;
    return b.GetPosValue(cx, cy) == -1 && SegmentClear(b, ax, ay, cx, cy) && SegmentClear(b, cx, cy, bx, by);
}

// The corners the tie-break picks, found by walking every candidate in the documented order.
bool ExpectedTwoCorners(const Board& b, int x1, int y1, int x2, int y2, Vec2& nearFirst, Vec2& nearSecond)
{
    const int W = b.VirtualColumNum(), H = b.VirtualRowNum();
    // The order right, left, down, up is part of the expected result, because the first ray with a
    // usable pair wins. From (2, 1) to (2, 3) with a tile between, the step right to (3, 1)
    // already succeeds with (3, 3) as second corner.
    for (const auto& d : kDirs) {
        for (int k = 1;; ++k) {
            const int px = x1 + d[0] * k, py = y1 + d[1] * k;
            if (px < 0 || py < 0 || px >= W || py >= H || b.GetPosValue(px, py) != -1)
                break;
            // The second corner must share a line with both the first corner and the target, which
            // leaves these two cells. Their order settles ties.
            const std::array<std::array<int, 2>, 2> qs{{{px, y2}, {x2, py}}};
            for (const auto& qc : qs) {
                if (CornerUsable(b, qc[0], qc[1], px, py, x2, y2)) {
                    nearFirst = {float(px), float(py)};
                    nearSecond = {float(qc[0]), float(qc[1])};
                    return true;
                }
            }
        }
    }
    return false;
}

TEST(Judge, AgreesWithBruteForceOnTenThousandRandomBoards)
{
    // The fixed seed draws the same boards on each run, so a board number in a failure message can
    // be found again.
    std::mt19937 rng(20240611);
    int linkedSeen[3] = {0, 0, 0};
    int rejected = 0;
    for (int n = 0; n < 10000; ++n) {
        const int cols = 2 + static_cast<int>(rng() % 9), rows = 2 + static_cast<int>(rng() % 9);
        const int density = 30 + static_cast<int>(rng() % 70);
        std::vector<std::string> text(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '.'));
        std::vector<std::array<int, 2>> occupied;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                if (static_cast<int>(rng() % 100) < density) {
                    text[y][x] = static_cast<char>('1' + rng() % 3);
                    occupied.push_back({x + 1, y + 1});
                }
        // With fewer than two tiles there is no pair, and an empty list would make the modulo
        // below divide by zero.
        if (occupied.size() < 2)
            continue;
        Board b = BoardFromRows(text);
        const auto judge = boardrules::JudgeOf(b);
        for (int p = 0; p < 4; ++p) {
            // Tiles are drawn without regard to their values, so a 1 and a 2 may be paired; the
            // expected answer depends on the free cells alone.
            const auto a = occupied[rng() % occupied.size()];
            const auto c = occupied[rng() % occupied.size()];
            if (a == c)
                continue;
            LinkOutputs out;
            const bool linked = judge.TileIsLink(a[0], a[1], c[0], c[1], out);
            const int turns = BfsTurns(b, a[0], a[1], c[0], c[1]);
            ASSERT_EQ(linked, turns <= 2) << "board " << n << " pair " << a[0] << "," << a[1] << " - " << c[0]
                                          << "," << c[1];
            if (!linked) {
                ++rejected;
                continue;
            }
            // The enum values equal the corner counts. The assertion above has already ensured
            // that turns is at most 2, so it can index linkedSeen.
            ASSERT_EQ(static_cast<int>(out.LinkType), turns);
            ++linkedSeen[turns];
            if (out.LinkType == LineLinkType::OnePoint) {
                const Vec2 expected = CornerUsable(b, a[0], c[1], a[0], a[1], c[0], c[1])
                                          ? Vec2(float(a[0]), float(c[1]))
                                          : Vec2(float(c[0]), float(a[1]));
                ASSERT_EQ(out.Z1, expected);
            } else if (out.LinkType == LineLinkType::TwoPoint) {
                Vec2 nearFirst, nearSecond;
                ASSERT_TRUE(ExpectedTwoCorners(b, a[0], a[1], c[0], c[1], nearFirst, nearSecond));
                // The corners are stored from the far end: Z2 is the one next to the first tile,
                // Z1 the one next to the second.
                ASSERT_EQ(out.Z2, nearFirst);
                ASSERT_EQ(out.Z1, nearSecond);
            }
        }
    }
    // The random boards exercise every kind of answer.
    EXPECT_GT(linkedSeen[0], 100);
    EXPECT_GT(linkedSeen[1], 100);
    EXPECT_GT(linkedSeen[2], 100);
    EXPECT_GT(rejected, 100);
}

TEST(Judge, StraightTestsFailOnEqualCoordinatesAndPassForNeighbours)
{
    Board b = BoardFromRows({"1.1"});
    const auto j = boardrules::JudgeOf(b);
    EXPECT_FALSE(j.X_Link(2, 2, 1));
    EXPECT_FALSE(j.Y_Link(2, 1, 1));
    // Neighbours have no cell between them to block the link. The next call names the higher
    // column first, so the scan has to work in both directions.
    EXPECT_TRUE(j.X_Link(1, 2, 1));
    EXPECT_TRUE(j.X_Link(3, 1, 1));
    EXPECT_TRUE(j.OneCornerLink(1, 1, 3, 1) == false);  // same row: both candidates fall on the row
}

}  // namespace
