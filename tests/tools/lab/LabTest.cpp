/*
 * Checks the puzzle lab mostly through its JSON requests, where a request object goes in and an
 * answer object or a thrown LabError comes out. Small boards drawn as strings get their border
 * from Bordered and pin down linking, hints and malformed input, while SmallLevel feeds the
 * tuning, validating and drawing tests. The player model, the score rules and the spike finder are
 * called directly on C++ values. One test reads the real level table from the source tree, so it
 * depends on that content as well as on the code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Lab.h"
#include "LabEval.h"
#include "LabShared.h"
#include "PlayerModel.h"

using lab::Json;

namespace {

// A bordered board from level rows ('.' empty, digits values).
Json Bordered(const std::vector<std::string>& rows)
{
    // The first row sets the width, so rows must not be empty and its strings must share one
    // length. The border puts the first character at x 1, y 1: {"121", "2.2"} becomes four rows of
    // five cells, with the last 2 at (3, 2).
    const size_t w = rows[0].size() + 2;
    Json b = Json::array();
    b.push_back(std::vector<int>(w, -1));
    for (const auto& r : rows) {
        std::vector<int> row{-1};
        for (char c : r)
            row.push_back(c == '.' ? -1 : c - '0');
        row.push_back(-1);
        b.push_back(row);
    }
    b.push_back(std::vector<int>(w, -1));
    return b;
}

TEST(Lab, JudgeAnswersLikeTheGameAndCarriesTheCornersFromPairToPair)
{
    // Pairs are x1, y1, x2, y2. The 2 at (2, 1) blocks the straight way between the 1s, so the
    // path climbs into the border and turns at (1, 0) and (3, 0); z1 is the corner beside the
    // second tile. The next pair joins a 1 to the 2 below it and still links: the judgement is
    // about the path, not about equal values.
    const Json a = lab::Judge({{"board", Bordered({"121", "2.2"})}, {"pairs", {{1, 1, 3, 1}, {3, 1, 3, 2}}}});
    const Json& r = a["results"];
    EXPECT_EQ(r[0], (Json{{"linked", true}, {"linkType", 2}, {"z1", {3, 0}}, {"z2", {1, 0}}}));
    // A straight link keeps the corners of the judgement before it.
    EXPECT_EQ(r[1], (Json{{"linked", true}, {"linkType", 0}, {"z1", {3, 0}}, {"z2", {1, 0}}}));
    // A failure keeps the type and zeroes the corners.
    const Json f = lab::Judge({{"board", Bordered({"123", "456", "781"})}, {"pairs", {{1, 1, 3, 1}, {1, 1, 3, 3}}}});
    // The top row links over the border with two corners. The two 1s at opposite corners of the
    // full board would need three turns around the outside, so that pair fails.
    EXPECT_EQ(f["results"][0]["linkType"], 2);
    EXPECT_EQ(f["results"][1], (Json{{"linked", false}, {"linkType", 2}, {"z1", {0, 0}}, {"z2", {0, 0}}}));
}

TEST(Lab, CheckReportsTheHintPairClearedAndDeadBoards)
{
    Json a = lab::Check({{"board", Bordered({"2.2", "1.1"})}});
    EXPECT_EQ(a["outcome"], "playable");
    // Both rows hold a linkable pair; the hint is the one in the top row, straight across the gap.
    EXPECT_EQ(a["pair"], Json::array({1, 1, 3, 1}));
    EXPECT_FALSE(a["secondPass"].get<bool>());
    a = lab::Check({{"board", Bordered({"...", "..."})}});
    EXPECT_EQ(a["outcome"], "cleared");
    // Five values, three tiles of each, yet no two equal tiles can reach each other: tiles remain
    // but no move does.
    a = lab::Check({{"board", Bordered({"12345", "31524", "45231"})}});
    EXPECT_EQ(a["outcome"], "dead");
    EXPECT_TRUE(a["secondPass"].get<bool>());
    // The texts are compared exactly. The first has a full-width comma and the second an ASCII
    // one, so tidying either breaks the match.
    EXPECT_EQ(a["log"], Json::array({"死局，重新检测", "死局,重新排列"}));
}

TEST(Lab, ShiftAndSchedule)
{
    const Json s = lab::Shift({{"tiles", {{-1, -1, -1, -1, -1, -1}, {-1, 5, -1, 7, 9, -1}, {-1, -1, -1, -1, -1, -1}}},
                               {"removed", {7}},
                               {"dir", "L"}});
    // The removed 7 still stands in the grid but gives way like a gap. Counting cells from 0, the
    // 5 stays in cell 1, the 9 slides past to cell 2 and the 7 ends up behind it in cell 3.
    EXPECT_EQ(s["tiles"][1], Json::array({-1, 5, 9, 7, -1, -1}));
    const Json r = lab::Shift({{"tiles", {{-1, -1, -1, -1, -1, -1}, {-1, 5, -1, 7, 9, -1}, {-1, -1, -1, -1, -1, -1}}},
                               {"removed", {7}},
                               {"dir", "R"}});
    // The mirror case: the 9 stays in cell 4, the 5 moves up against it in cell 3, and the 7 is
    // left behind in cell 2.
    EXPECT_EQ(r["tiles"][1], Json::array({-1, -1, 7, 5, 9, -1}));
    const Json d = lab::Schedule({{"step", {"3_L", "5_T", "x_R"}}, {"steps", 7}});
    // The numbers are not plain counts. 3_L covers steps 0 to 3 because another numbered entry
    // follows it, 5_T then covers step 4 alone, and from step 5 the x entry takes over.
    EXPECT_EQ(d["directions"], Json::array({"Left", "Left", "Left", "Left", "Top", "Right", "Right"}));
    EXPECT_EQ(d["default"], "Right");
    // With no numbered entry after it, 2_R gives way to the default after exactly two steps. The
    // default comes from the request here, as there is no x entry.
    EXPECT_EQ(lab::Schedule({{"step", {"2_R"}}, {"default", "B"}, {"steps", 3}})["directions"],
              Json::array({"Right", "Right", "Bottom"}));
    // A step count out of range or not a number is refused, however large.
    for (const Json& steps : {Json(-1), Json(1e300), Json(-1e300), Json(18446744073709551615ull), Json("7")})
        EXPECT_THROW(lab::Schedule({{"step", {"3_L"}}, {"steps", steps}}), lab::LabError) << steps;
}

TEST(Lab, RefusesMalformedBoards)
{
    const std::vector<Json> bad{
        Json{{"board", {{-1, -1, -1}, {-1, 1, 1}, {-1, -1, -1}}}},          // border cell not -1
        Json{{"board", {{-1, -1, -1}, {-1, 1}, {-1, -1, -1}}}},             // ragged
        Json{{"board", {{-1, -1, -1}, {-1, 0, -1}, {-1, -1, -1}}}},         // value 0
        Json{{"board", Bordered({"11"})}, {"pairs", {{1, 1, 9, 9}}}},       // outside
        Json{{"board", Bordered({"11"})}, {"pairs", {{1, 1}}}},             // short pair
    };
    // A malformed request must throw, not answer "linked": false, or a caller could mistake bad
    // input for a blocked path.
    for (const Json& req : bad)
        EXPECT_THROW(lab::Judge(req), lab::LabError) << req.dump();
    EXPECT_THROW(lab::Shift({{"tiles", {{-1, -1, -1}, {-1, 3, -1}, {-1, 3, -1}, {-1, -1, -1}}}}), lab::LabError);
}

TEST(Lab, TheBuiltInStrategyBeatsTheHintOnTheTable)
{
    std::ifstream in(std::string(VOSSIK_SOURCE_DIR) + "/content/tables/LevelInfo.json");
    ASSERT_TRUE(in) << "the level table is missing";
    Json table = Json::parse(in);
    // Validate takes its settings from the same object as the level rows, so the seed count is
    // added to the parsed table itself.
    table["seeds"] = 2;
    const Json v = lab::Validate(table);
    EXPECT_TRUE(v["allSolvable"].get<bool>()) << v["unsolvable"].dump() << v["broken"].dump();
    EXPECT_EQ(v["count"], table["data"].size());
    const Json& hint = v["strategies"]["firstHint"];
    const Json& mine = v["strategies"]["lookahead"];
    // Clears may tie, since both strategies can clear everything, but shuffles must be strictly
    // fewer: a table that needs no shuffles at all would fail here with 0 < 0.
    EXPECT_GE(mine["clears"].get<int>(), hint["clears"].get<int>());
    EXPECT_LT(mine["shufflesPerPlay"].get<double>(), hint["shufflesPerPlay"].get<double>());
}

TEST(Lab, SolveGivesTheRemovalsOfAClearedLevel)
{
    Json level = {{"id", 3},  {"row", 2},  {"column", 4}, {"typeNum", {2, 2}}, {"step", {"x_L"}}, {"time", 60},
                  {"star", {1, 2, 3}}, {"map", {0, 1, 2, 3, 4, 5, 6, 7}}, {"skin", 1}};
    const Json s = lab::Solve({{"level", level}, {"seeds", 5}});
    EXPECT_TRUE(s["solvable"].get<bool>());
    // typeNum {2, 2} means two pairs of each of two values, so four removals empty the eight cells
    // of the map.
    EXPECT_EQ(s["removals"].size(), 4u);
    // Three map cells cannot hold eight tiles. Solve reports such a level as invalid in its answer
    // instead of throwing.
    level["map"] = Json::array({0, 1, 2});
    const Json broken = lab::Solve({{"level", level}});
    EXPECT_FALSE(broken["valid"].get<bool>());
    EXPECT_FALSE(broken["solvable"].get<bool>());
}

// The player model's search and tap times on small boards: what must be searched and how far
// the finger travels decide the time, not a fixed cost per pair.
TEST(Lab, AHumanNeedsLongerOnBusierBoardsAndForBentOrFarPairs)
{
    using lab::PlayerClock;
    const lab::PlayerModel& casual = lab::PlayerModel::Casual();
    auto find = [&](const std::vector<std::string>& rows, boardrules::Move m) {
        return PlayerClock::Expected(casual, lab::BoardFromJson(Bordered(rows)), m);
    };
    // Every tile linkable: one look finds a straight pair next door.
    const auto open = find({"1122"}, {1, 1, 2, 1});
    // Four tiles, all linkable, give (4 + 1) / (4 + 1) = 1 look. The path cost is indexed by the
    // number of corners, so 0 is a straight link.
    EXPECT_NEAR(open.findSeconds, casual.react + casual.inspect * 1.0 + casual.path[0], 1e-5);
    // The travel term is log2(distance + 1): one cell gives 1 here, and the two cells of the
    // harder pair below give log2(3).
    EXPECT_NEAR(open.secondTapSeconds, casual.fittsA + casual.fittsB * 1.0, 1e-5);
    // Eighteen tiles and a single linkable pair, two corners, two cells apart: (18 + 1) / (2 + 1)
    // tiles are looked at, the bent path is judged, the finger travels farther.
    const std::vector<std::string> busy{"352796", "596178", "238414"};
    const lab::SearchLoad load = lab::SearchLoadOf(lab::BoardFromJson(Bordered(busy)));
    EXPECT_EQ(load.liveTiles, 18);
    EXPECT_EQ(load.linkablePairs, 1);
    EXPECT_EQ(load.linkableTiles, 2);
    const auto hard = find(busy, {4, 3, 6, 3});
    EXPECT_NEAR(hard.findSeconds, casual.react + casual.inspect * 19.0 / 3.0 + casual.path[2], 1e-5);
    EXPECT_NEAR(hard.secondTapSeconds, casual.fittsA + casual.fittsB * std::log2(3.0), 1e-5);
    // The quick player is quicker and the slow one slower on the same removal.
    const auto quick = PlayerClock::Expected(lab::PlayerModel::Quick(), lab::BoardFromJson(Bordered(busy)), {4, 3, 6, 3});
    const auto slow = PlayerClock::Expected(lab::PlayerModel::Slow(), lab::BoardFromJson(Bordered(busy)), {4, 3, 6, 3});
    EXPECT_LT(quick.findSeconds + quick.secondTapSeconds, hard.findSeconds + hard.secondTapSeconds);
    EXPECT_GT(slow.findSeconds + slow.secondTapSeconds, hard.findSeconds + hard.secondTapSeconds);
    // The clock spreads removals and plays around the expected time, and repeats for a seed.
    lab::PlayerClock a(casual, 3), b(casual, 3), c(casual, 4);
    const auto board = lab::BoardFromJson(Bordered(busy));
    // Each clock is asked once, so these are first draws: identical for the two clocks with seed
    // 3, different for seed 4.
    const double ta = a(board, {4, 3, 6, 3}).findSeconds;
    EXPECT_EQ(ta, b(board, {4, 3, 6, 3}).findSeconds);
    EXPECT_NE(ta, c(board, {4, 3, 6, 3}).findSeconds);
}

// The bonus index i runs from 0. With 7.9 s left, n and count are 7 and the terms 0 to 6 add up to
// 21; with 25 s, count stops at 10 and 0 + 2 + 5 + 7 + 10 + 12 + 15 + 17 + 20 + 22 = 110. One
// second gives the single term 0.
TEST(Lab, TheTimeBonusAndTheStarsCountAsTheSettlementDoes)
{
    // Whole seconds left n, up to ten bonus stars adding (n x i) div count.
    for (const auto& [left, bonus] : std::vector<std::pair<double, int>>{{0.9, 0}, {1.0, 0}, {7.9, 21}, {25.0, 110}})
        EXPECT_EQ(lab::TimeBonus(left), bonus) << left;
    EXPECT_EQ(lab::StarsFor({10, 20, 30}, 9), 0);
    // Reaching a threshold exactly earns its star.
    EXPECT_EQ(lab::StarsFor({10, 20, 30}, 20), 2);
    EXPECT_EQ(lab::StarsFor({10, 20, 30}, 31), 3);
}

// A small level the tests tune and judge.
Json SmallLevel(int id)
{
    // Eight pairs fill the sixteen cells. Id 3 is the one that switches boom on, so the choice of
    // id changes what a test covers.
    return Json{{"id", id},     {"row", 4},        {"column", 4}, {"typeNum", {2, 2, 2, 2}}, {"step", {"x_L"}},
                {"time", 60},   {"star", {1, 2, 3}}, {"map", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                {"skin", 1},    {"boom", id == 3}, {"boomTime", 30}, {"reviveTime", 20}};
}

TEST(Lab, TuneSetsClocksAndStarsThatValidateClean)
{
    Json table{{"data", {SmallLevel(2), SmallLevel(3)}}, {"pressure", {0.5, 0.6}}, {"seeds", 12}};
    const Json tuned = lab::Tune(table);
    ASSERT_EQ(tuned["data"].size(), 2u);
    const Json& level = tuned["data"][1];
    // This is level 3, the one with boom on, so its boomTime has to run out before the level's own
    // time.
    EXPECT_LT(level["boomTime"].get<int>(), level["time"].get<int>());
    const auto star = level["star"].get<std::vector<int>>();
    EXPECT_EQ(star[0], 16);  // two cells a pair: every clear
    EXPECT_TRUE(star[0] < star[1] && star[1] < star[2]);
    // The tuned levels go back in with the same number of seeds they were tuned on; the pressure
    // wishes are left out.
    Json check{{"data", tuned["data"]}, {"seeds", 12}};
    const Json v = lab::Validate(check);
    EXPECT_EQ(v["cleared"], 2) << v["warnings"].dump(1);
    EXPECT_TRUE(v["warnings"].empty()) << v["warnings"].dump(1);
    // The asked pressure shows in the plays (the second level asked more).
    EXPECT_LT(v["levels"][0]["pressure"].get<double>(), v["levels"][1]["pressure"].get<double>());
}

TEST(Lab, ValidateFlagsLooseTightAndStarlessLevels)
{
    Json loose = SmallLevel(2), tight = SmallLevel(2), starless = SmallLevel(2);
    loose["time"] = 600;
    tight["time"] = 12;
    starless["star"] = {5000, 6000, 7000};
    for (const auto& [level, key, text] : std::vector<std::tuple<Json, std::string, std::string>>{
             {loose, "pointless", "pointless: the time 600 s"},
             {tight, "tooTight", "too tight: the slow player loses"},
             {starless, "", "clear can end without a star"}}) {
        const Json v = lab::Validate(Json{{"data", {level}}, {"seeds", 6}});
        const std::string warnings = v["warnings"].dump();
        EXPECT_NE(warnings.find(text), std::string::npos) << warnings;
        if (!key.empty()) {
            // The lists hold level ids, not positions: the single level sits at index 0 but is
            // reported as 2.
            EXPECT_EQ(v[key], Json::array({2})) << key;
        }
    }
}

TEST(Lab, ASpikeIsAJumpOverItsNeighboursButNotAtAChaptersEnd)
{
    struct Case {
        std::vector<double> pressure;
        std::vector<int> spikes;
    };
    const std::vector<Case> cases{
        {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, {}},
        {{0.5, 0.52, 0.54, 0.56, 0.58, 0.6}, {}},           // a steady rise
        {{0.5, 0.5, 0.7, 0.5, 0.5, 0.5}, {3}},               // 40 % over its neighbours
        {{0.5, 0.5, 0.5, 0.5, 0.7, 0.5}, {}},                // level 5 ends chapter 1
        {{0.5, 0.5, 0.5, 0.5, 0.5, 0.64}, {6}},              // the last level, not a chapter's end
    };
    // Chapter two runs to level 7 while the cases stop at level 6. That is why the 0.64 on level 6
    // still counts as a spike, while the 0.7 on level 5 is excused.
    std::vector<lab::Chapter> chapters{{"one", 1, 5}, {"two", 6, 7}};
    for (const Case& c : cases) {
        std::vector<lab::LevelEval> evals(c.pressure.size());
        for (size_t i = 0; i < evals.size(); ++i) {
            // Ids start at 1 and are what Spikes returns, so the jump at index 2 is reported as 3.
            evals[i].level.id = static_cast<int>(i) + 1;
            evals[i].pressure = c.pressure[i];
        }
        EXPECT_EQ(lab::Spikes(evals, chapters), c.spikes) << ::testing::PrintToString(c.pressure);
    }
}

TEST(Lab, ReportDrawsTheCurveChaptersAndEveryBoard)
{
    Json table{{"data", {SmallLevel(2), SmallLevel(3), SmallLevel(4)}}, {"seeds", 3}, {"chapters", {{{"name", "Spring"}, {"last", 3}}}}};
    const Json page = lab::Report(table);
    ASSERT_TRUE(page.is_string());
    const std::string svg = page.get<std::string>();
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find(">Spring<"), std::string::npos);
    EXPECT_NE(svg.find(">Chapter 2<"), std::string::npos);  // the rest of the table
    size_t boards = 0;
    // Boards are counted by this fill colour, so the drawing must use it once per board and
    // nowhere else.
    for (size_t at = svg.find("fill=\"#f6f3ea\""); at != std::string::npos; at = svg.find("fill=\"#f6f3ea\"", at + 1))
        ++boards;
    EXPECT_EQ(boards, 3u);
    EXPECT_THROW(lab::Report(Json{{"data", Json::array()}}), lab::LabError);
}

}  // namespace
