// vossik-routebaker as a designer runs it: a route description in, the file PathLoader reads out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/paths/PathInfo.h"

namespace fs = std::filesystem;
using engine::Vec3;

namespace {
class RouteBaker : public ::testing::Test {
protected:
    // Each test works in a directory of its own that holds the description, the tool's output
    // folder and its error text. Bake fills it and Read takes results from it, so Read needs a
    // successful Bake first.
    void SetUp() override
    {
        // The process id keeps test processes that run side by side apart. Clearing first matters
        // because ids are reused, and an old output file would upset the checks that nothing was
        // written.
        dir = fs::temp_directory_path() / ("vossik-routebaker-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Exit code of the tool on the description; its error output lands in err.
    int Bake(const std::string& description, std::string& err)
    {
        // The temporary stream closes at the end of this statement, so the description is
        // completely on disk before the tool starts.
        std::ofstream(dir / "route.json") << description;
        const std::string cmd = std::string(VOSSIK_ROUTE_TOOL) + " " + (dir / "route.json").string() + " " +
                                (dir / "out").string() + " >/dev/null 2>" + (dir / "err.txt").string();
        // On POSIX this is a wait status, where an exit code of 1 arrives as 256. The tests
        // therefore compare it only with zero.
        const int rc = std::system(cmd.c_str());
        std::stringstream ss;
        ss << std::ifstream(dir / "err.txt").rdbuf();
        err = ss.str();
        return rc;
    }
    std::optional<PathMaker::PathInfo> Read(const std::string& name)
    {
        std::stringstream ss;
        ss << std::ifstream(dir / "out" / (name + ".txt")).rdbuf();
        std::string error;
        // A parse failure is recorded with its reason, but the empty optional is still returned.
        // Callers have to assert on it before they dereference it.
        auto info = PathMaker::FromJson(ss.str(), error);
        EXPECT_TRUE(info) << error;
        return info;
    }
    fs::path dir;
};
}  // namespace

TEST_F(RouteBaker, JoinsItsUnitsInOrderTurningInvertedOnesAround)
{
    std::string err;
    // Unit one: (1,1) → (4,1) at detail 1; unit two drawn from (4,5) back to (4,1), inverted.
    ASSERT_EQ(Bake(R"({"name": "Hook", "units": [
        {"kind": "straight", "waypoints": [{"pos": [1, 1, 0]}, {"pos": [4, 1, 0]}]},
        {"kind": "straight", "invert": true, "waypoints": [{"pos": [4, 5, 0]}, {"pos": [4, 1, 0]}]}]})",
                   err),
              0)
        << err;
    auto r = Read("Hook");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "Hook");
    // The baked route is shifted so that its first point becomes the origin: (1,1) is taken from
    // every point, and (4,5) ends up at (3,4). The lengths are 3 for the first unit and 4 for the
    // second, 7 together.
    EXPECT_FLOAT_EQ(r->totalDist, 7);
    ASSERT_EQ(r->waypoints.size(), 6u);  // 2 + the end, twice; joints repeat
    EXPECT_EQ(r->waypoints.front().pos, (Vec3{0, 0, 0}));
    EXPECT_EQ(r->waypoints[3].pos, (Vec3{3, 0, 0}));  // the inverted unit starts at its drawn end
    EXPECT_EQ(r->endpoint, (Vec3{3, 4, 0}));
    EXPECT_EQ(r->targetPoint, r->endpoint);  // no target: the end
    // Progress is the distance covered over the whole length, so the joint after the first unit
    // lies at 3/7.
    EXPECT_FLOAT_EQ(r->waypoints[3].progress, 3.0f / 7);
    EXPECT_FLOAT_EQ(r->waypoints.back().progress, 1);
}

TEST_F(RouteBaker, BezierUnitsPullTowardTheControlsOfEachSegmentsStart)
{
    std::string err;
    ASSERT_EQ(Bake(R"({"name": "Arc", "target": [9, 9, 0], "units": [{"kind": "bezier", "detail": 2,
        "waypoints": [{"pos": [0, 0, 0], "controls": [[1, 2, 0]]}, {"pos": [2, 0, 0]}]}]})",
                   err),
              0)
        << err;
    auto r = Read("Arc");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->waypoints.size(), 4u);  // t = 0, 0.5, 1, then the last waypoint
    // At t = 0.5 a quadratic curve weighs its points 1/4, 1/2, 1/4: half of (1,2) plus a quarter
    // of (2,0) gives (1,1).
    EXPECT_EQ(r->waypoints[1].pos, (Vec3{1, 1, 0}));
    EXPECT_EQ(r->targetPoint, (Vec3{9, 9, 0}));
}

TEST_F(RouteBaker, RefusesTooFewWaypointsAndNamesThatAreNotPlainFileNames)
{
    std::string err;
    EXPECT_NE(Bake(R"({"name": "One", "units": [{"waypoints": [{"pos": [0, 0, 0]}]}]})", err), 0);
    EXPECT_NE(err.find("Not enough waypoints placed - minimum is 2. Cancelling."), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "out" / "One.txt"));
    // The units list is empty as well, yet the message expected is the one about the name.
    EXPECT_NE(Bake(R"({"name": "../Up", "units": []})", err), 0);
    EXPECT_NE(err.find("plain file name"), std::string::npos) << err;
    // Seen from the out folder, "../Up" would land here, one level above it.
    EXPECT_FALSE(fs::exists(dir / "Up.txt"));
}
