#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace fs = std::filesystem;
using gameprocess::Outcome;

namespace {
Outcome RunGame(std::vector<std::string> args, const fs::path& dataDir, std::vector<std::string> extraEnv = {})
{
    return gameprocess::Run(std::move(args), dataDir, std::move(extraEnv));
}

struct AppRun : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("vossik-app-" + std::to_string(getpid()));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
};
}  // namespace

TEST_F(AppRun, HeadlessRunsTheGivenFramesAndExitsCleanly)
{
    Outcome r = RunGame({"--headless", "--frames", "120"}, dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(fs::exists(dir / "store.sqlite"));
    EXPECT_TRUE(fs::exists(dir / "vossik.log"));
}

TEST_F(AppRun, WindowedOpensAWindowAndExitsAfterTheGivenFrames)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display";
    // The system's GL driver and desktop-bus library keep a few allocations to the end, which a
    // leak-checking build would report as ours; leaks are checked by the headless run.
    std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    if (const char* a = std::getenv("ASAN_OPTIONS"); a && *a)
        asan += std::string(":") + a + ":detect_leaks=0";
    Outcome r = RunGame({"--frames", "120"}, dir, {asan});
    EXPECT_EQ(r.exitCode, 0);
    // Paced to about 60 frames a second: 120 frames take about two seconds.
    EXPECT_GT(r.seconds, 1.5);
}

TEST_F(AppRun, ABadOptionIsRefused)
{
    EXPECT_EQ(RunGame({"--frames", "many"}, dir).exitCode, 2);
}
