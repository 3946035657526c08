#include <gtest/gtest.h>

#include "engine/World.h"
#include "game/paths/PathMove.h"

namespace {

using engine::Vec3;
using namespace PathMaker;

TEST(Paths, SegmentsSampleTheirDetailAndRoutesStampProgressByDistance)
{
    EXPECT_EQ(SampleStraight({0, 0, 0}, {2, 0, 0}, 2).size(), 3u);
    std::vector<Vec3> joined = SampleStraight({0, 0, 0}, {2, 0, 0}, 2);
    auto second = SampleStraight({2, 0, 0}, {2, 2, 0}, 2);
    joined.insert(joined.end(), second.begin(), second.end());
    joined.push_back({2, 2, 0});
    EXPECT_EQ(joined.size(), 7u);
    EXPECT_FLOAT_EQ(GetPathLength(joined), 4);  // duplicated joints add nothing

    const PathInfo r = SpawnWayPoints("Corner", {{1, 1, 0}, {4, 1, 0}, {4, 5, 0}});
    EXPECT_FLOAT_EQ(r.totalDist, 7);
    ASSERT_EQ(r.waypoints.size(), 3u);
    EXPECT_FLOAT_EQ(r.waypoints[1].progress, 3.0f / 7);
    EXPECT_FLOAT_EQ(r.waypoints[2].progress, 1);
    EXPECT_EQ(r.waypoints[0].pos, (Vec3{0, 0, 0}));
    EXPECT_EQ(r.endpoint, (Vec3{3, 4, 0}));
    std::string error;
    auto back = FromJson(ToJson(r), error);
    ASSERT_TRUE(back) << error;
    EXPECT_FLOAT_EQ(back->waypoints[1].progress, 3.0f / 7);
    EXPECT_FALSE(FromJson("{\"name\": 1}", error));
    // A quadratic Bézier segment through its control point's pull.
    auto bez = SampleBezier({0, 0, 0}, {{1, 2, 0}}, {2, 0, 0}, 2);
    EXPECT_EQ(bez[1], (Vec3{1, 1, 0}));

    // Drawing curves: the padded spline runs from the first point to the last.
    const std::vector<Vec3> pts{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    const auto curved = Utils::GetCurved(pts);
    ASSERT_EQ(curved.size(), 51u);  // (3 + 2) × 10 + 1
    EXPECT_EQ(curved.front(), pts.front());
    EXPECT_EQ(curved.back(), pts.back());
    EXPECT_EQ(Utils::GetPoint(pts, 0.5f), pts.front());  // fewer than four points: no spline
    const auto smooth = Utils::SmoothCurve(pts, 3);
    ASSERT_EQ(smooth.size(), 9u);
    EXPECT_EQ(smooth.front(), pts.front());
    EXPECT_EQ(smooth.back(), pts.back());
    EXPECT_EQ(Utils::SmoothCurve(pts, 0.5f).size(), 3u);  // a factor below one counts as one
}

struct Movers : ::testing::Test {
    engine::World world{engine::WorldOptions{true, 1.0 / 60.0, true, 3}};
    void SetUp() override
    {
        PathLoader::ClearCache();
        PathLoader::Put(SpawnWayPoints("Corner", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}));
    }
};

TEST_F(Movers, APathMoveEndsOnTheRouteEndAndALoopGoesOnFromThere)
{
    auto& o = world.CreateObject("o");
    auto& move = o.AddComponent<PathMove>();
    int ends = 0;
    move.Move([&] { ++ends; }, "Corner", 7, 0, false, false);
    world.StepSeconds(1.2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(o.transform().position(), (Vec3{3, 4, 0}));

    auto& l = world.CreateObject("looper");
    auto& loop = l.AddComponent<PathMove>();
    loop.Move({}, "Corner", 7, 0, false, true);
    world.StepSeconds(2.1);  // two laps and a bit: the second starts from (3, 4)
    EXPECT_GT(l.transform().position().x, 5.9f);
    EXPECT_GT(l.transform().position().y, 4);

    // Aimed at a target twice as far, turned a quarter: ends exactly there.
    auto& a = world.CreateObject("aimed");
    auto& aimed = a.AddComponent<PathMove>();
    aimed.Move({}, Vec3{-8, 6, 0}, "Corner", 20, 0, false, false);
    EXPECT_NEAR(aimed.Scale(), 2, 1e-5);
    world.StepSeconds(1.0);
    EXPECT_NEAR(a.transform().position().x, -8, 1e-4);
    EXPECT_NEAR(a.transform().position().y, 6, 1e-4);
    EXPECT_EQ(PathLoader::Load("Missing"), nullptr);
    // A route of one place ends on it at once rather than never.
    PathLoader::Put(SpawnWayPoints("Dot", {{5, 5, 0}}));
    auto& d = world.CreateObject("dot");
    d.transform().SetPosition({1, 2, 0});
    int dotEnds = 0;
    d.AddComponent<PathMove>().Move([&] { ++dotEnds; }, "Dot", 7, 0, false, true);
    world.StepFrames(3);
    EXPECT_EQ(dotEnds, 1);
    EXPECT_EQ(d.transform().position(), (Vec3{1, 2, 0}));
    // A move along a route that is not there does not claim to be moving.
    auto& lost = world.CreateObject("lost").AddComponent<PathMove>();
    lost.Move({}, "Missing", 7, 0, false, false);
    EXPECT_FALSE(lost.Moving());
}

TEST_F(Movers, AStraightMoveOfTenUnitsAtFiveArrivesInAboutTwoSecondsExactlyOnTarget)
{
    auto& o = world.CreateObject("o");
    bool arrived = false;
    o.AddComponent<StraightMove>().Move([&] { arrived = true; }, {6, 8, 0}, 5, 0, true, false);
    world.StepSeconds(1.95);
    EXPECT_FALSE(arrived);
    world.StepSeconds(0.1);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(o.transform().position(), (Vec3{6, 8, 0}));
    EXPECT_NEAR(o.transform().localEulerAngles.z, 53.13f, 0.01);

    // Sent to where it already stands, it arrives on the first frame instead of never.
    auto& still = world.CreateObject("still");
    still.transform().SetPosition({2, 3, 0});
    int stillArrived = 0;
    still.AddComponent<StraightMove>().Move([&] { ++stillArrived; }, {2, 3, 0}, 5, 0, false, false);
    world.StepFrames(3);
    EXPECT_EQ(stillArrived, 1);
    EXPECT_EQ(still.transform().position(), (Vec3{2, 3, 0}));
}

}  // namespace
