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

// Runs the game with these arguments and a data folder of its own; extraEnv entries
// ("NAME=value") replace those of the same name.
Outcome RunGame(std::vector<std::string> args, const fs::path& dataDir, std::vector<std::string> extraEnv = {})
{
    std::vector<std::string> env = std::move(extraEnv);
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (auto& x : env)
            replaced = replaced || x.rfind(name + "=", 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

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
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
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
