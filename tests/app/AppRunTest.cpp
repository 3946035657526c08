#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {
struct Outcome {
    int exitCode = -1;
    double seconds = 0;
};

// Runs the game with these arguments and a data folder of its own.
Outcome RunGame(std::vector<std::string> args, const fs::path& dataDir)
{
    args.insert(args.begin(), VOSSIK_EXECUTABLE);
    args.push_back("--data-dir");
    args.push_back(dataDir.string());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Outcome r;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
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
    Outcome r = RunGame({"--frames", "120"}, dir);
    EXPECT_EQ(r.exitCode, 0);
    // Paced to about 60 frames a second: 120 frames take about two seconds.
    EXPECT_GT(r.seconds, 1.5);
}

TEST_F(AppRun, ABadOptionIsRefused)
{
    EXPECT_EQ(RunGame({"--frames", "many"}, dir).exitCode, 2);
}
