#include <gtest/gtest.h>

#include <fstream>

#include "Lab.h"

using lab::Json;

namespace {

// A bordered board from level rows ('.' empty, digits values).
Json Bordered(const std::vector<std::string>& rows)
{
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
    const Json a = lab::Judge({{"board", Bordered({"121", "2.2"})}, {"pairs", {{1, 1, 3, 1}, {3, 1, 3, 2}}}});
    const Json& r = a["results"];
    EXPECT_EQ(r[0], (Json{{"linked", true}, {"linkType", 2}, {"z1", {3, 0}}, {"z2", {1, 0}}}));
    // A straight link keeps the corners of the judgement before it.
    EXPECT_EQ(r[1], (Json{{"linked", true}, {"linkType", 0}, {"z1", {3, 0}}, {"z2", {1, 0}}}));
    // A failure keeps the type and zeroes the corners.
    const Json f = lab::Judge({{"board", Bordered({"123", "456", "781"})}, {"pairs", {{1, 1, 3, 1}, {1, 1, 3, 3}}}});
    EXPECT_EQ(f["results"][0]["linkType"], 2);
    EXPECT_EQ(f["results"][1], (Json{{"linked", false}, {"linkType", 2}, {"z1", {0, 0}}, {"z2", {0, 0}}}));
}

TEST(Lab, CheckReportsTheHintPairClearedAndDeadBoards)
{
    Json a = lab::Check({{"board", Bordered({"2.2", "1.1"})}});
    EXPECT_EQ(a["outcome"], "playable");
    EXPECT_EQ(a["pair"], Json::array({1, 1, 3, 1}));
    EXPECT_FALSE(a["secondPass"].get<bool>());
    a = lab::Check({{"board", Bordered({"...", "..."})}});
    EXPECT_EQ(a["outcome"], "cleared");
    a = lab::Check({{"board", Bordered({"12345", "31524", "45231"})}});
    EXPECT_EQ(a["outcome"], "dead");
    EXPECT_TRUE(a["secondPass"].get<bool>());
    EXPECT_EQ(a["log"], Json::array({"死局，重新检测", "死局,重新排列"}));
}

TEST(Lab, ShiftAndSchedule)
{
    const Json s = lab::Shift({{"tiles", {{-1, -1, -1, -1, -1, -1}, {-1, 5, -1, 7, 9, -1}, {-1, -1, -1, -1, -1, -1}}},
                               {"removed", {7}},
                               {"dir", "L"}});
    EXPECT_EQ(s["tiles"][1], Json::array({-1, 5, 9, 7, -1, -1}));
    const Json r = lab::Shift({{"tiles", {{-1, -1, -1, -1, -1, -1}, {-1, 5, -1, 7, 9, -1}, {-1, -1, -1, -1, -1, -1}}},
                               {"removed", {7}},
                               {"dir", "R"}});
    EXPECT_EQ(r["tiles"][1], Json::array({-1, -1, 7, 5, 9, -1}));
    const Json d = lab::Schedule({{"step", {"3_L", "5_T", "x_R"}}, {"steps", 7}});
    EXPECT_EQ(d["directions"], Json::array({"Left", "Left", "Left", "Left", "Top", "Right", "Right"}));
    EXPECT_EQ(d["default"], "Right");
    EXPECT_EQ(lab::Schedule({{"step", {"2_R"}}, {"default", "B"}, {"steps", 3}})["directions"],
              Json::array({"Right", "Right", "Bottom"}));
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
    for (const Json& req : bad)
        EXPECT_THROW(lab::Judge(req), lab::LabError) << req.dump();
    EXPECT_THROW(lab::Shift({{"tiles", {{-1, -1, -1}, {-1, 3, -1}, {-1, 3, -1}, {-1, -1, -1}}}}), lab::LabError);
}

TEST(Lab, EveryLevelOfTheTableIsSolvableAndTheBuiltInStrategyBeatsTheHint)
{
    std::ifstream in(std::string(VOSSIK_SOURCE_DIR) + "/content/tables/LevelInfo.json");
    ASSERT_TRUE(in) << "the level table is missing";
    Json table = Json::parse(in);
    table["seeds"] = 4;
    const Json v = lab::Validate(table);
    EXPECT_TRUE(v["allSolvable"].get<bool>()) << v["unsolvable"].dump() << v["broken"].dump();
    EXPECT_EQ(v["count"], table["data"].size());
    const Json& hint = v["strategies"]["firstHint"];
    const Json& mine = v["strategies"]["lookahead"];
    EXPECT_GE(mine["casualClears"].get<int>(), hint["casualClears"].get<int>());
    EXPECT_LT(mine["shufflesPerPlay"].get<double>(), hint["shufflesPerPlay"].get<double>());
}

TEST(Lab, SolveGivesTheRemovalsOfAClearedLevel)
{
    Json level = {{"id", 3},  {"row", 2},  {"column", 4}, {"typeNum", {2, 2}}, {"step", {"x_L"}}, {"time", 60},
                  {"star", {1, 2, 3}}, {"map", {0, 1, 2, 3, 4, 5, 6, 7}}, {"skin", 1}};
    const Json s = lab::Solve({{"level", level}, {"seeds", 5}});
    EXPECT_TRUE(s["solvable"].get<bool>());
    EXPECT_EQ(s["removals"].size(), 4u);
    level["map"] = Json::array({0, 1, 2});
    const Json broken = lab::Solve({{"level", level}});
    EXPECT_FALSE(broken["valid"].get<bool>());
    EXPECT_FALSE(broken["solvable"].get<bool>());
}

}  // namespace
