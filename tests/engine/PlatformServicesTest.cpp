/*
 * Checks the services that touch the system: opening URLs, writing the log file and reading the
 * clock. The URL test puts a small script in place of the real opener and reads back what the
 * script was given. The log threshold and the opener variable belong to the whole process, so the
 * tests set them back after use.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/UrlOpener.h"
#include "engine/World.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// The process id in the name keeps test processes that run side by side apart. The destructor
// removes the folder even when a failed ASSERT leaves the test early.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("vossik-svc-" + std::to_string(getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
}  // namespace

TEST(UrlOpener, OnlyWebAndStoreUrlsWithoutControlCharactersAreOpened)
{
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/a?b=c", true},
        {"HTTP://example.org", true},
        {"market://details?id=com.brantle.vossik", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://x", false},
        {"https:", false},
        {"no scheme", false},
        {"https://x\n--help", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
}

TEST(UrlOpener, TheUrlReachesTheOpenerAsOneArgumentWithNoShell)
{
    TempDir d;
    const fs::path out = d.path / "args";
    const fs::path opener = d.path / "opener";
    {
        // The inner block closes the stream, so the script is complete before it is run. The
        // script writes the argument count and each argument, every one followed by a bar, to a
        // .tmp file and then renames it; once the file "args" exists, it is whole.
        std::ofstream f(opener);
        f << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '"
          << out.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    setenv("VOSSIK_URL_OPENER", opener.c_str(), 1);
    const std::string url = "https://example.org/?q=$(touch " + (d.path / "pwned").string() + ");echo hi";
    EXPECT_TRUE(OpenUrl(url));
    // The opener may still be running when OpenUrl returns, so this waits for its file, 200 × 10
    // ms = 2 s at the most.
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    unsetenv("VOSSIK_URL_OPENER");
    EXPECT_EQ(ReadAll(out), "1|" + url + "|");
    // This file would appear if a shell had carried out the $(touch ...) part of the URL.
    EXPECT_FALSE(fs::exists(d.path / "pwned"));
    EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
}

TEST(Log, LinesGoToTheFileWithTheirSeverity)
{
    TempDir d;
    const fs::path file = d.path / "vossik.log";
    ASSERT_TRUE(Log::OpenFile(file.string()));
    Log::SetConsoleThreshold(Severity::Error);  // keep the test's output quiet
    Log::Info("started");
    Log::Warning("careful");
    Log::Error("broken");
    Log::OpenFile({});
    Log::SetConsoleThreshold(Severity::Debug);
    EXPECT_EQ(ReadAll(file), "I started\nW careful\nE broken\n");
    EXPECT_FALSE(Log::OpenFile((d.path / "missing" / "x.log").string()));
}

TEST(Clock, WindowedTheCalendarFollowsTheWallClockNotTheFrames)
{
    World w(WorldOptions{.headless = false});
    const int64_t before = SystemUtcNowMs();
    EXPECT_NEAR(static_cast<double>(Time::UtcNowMs()), static_cast<double>(before), 1000.0);
    // 86,400,000 ms is one day.
    w.clock().SetUtcNowMs(before + 86'400'000);  // a test may still stand elsewhere
    w.Step(0.1);  // a clamped frame does not move the calendar by itself
    EXPECT_NEAR(static_cast<double>(Time::UtcNowMs() - SystemUtcNowMs()), 86'400'000.0, 1000.0);
    EXPECT_LT(w.clock().RealtimeSinceStartup(), 0.1);  // real seconds, not the summed frames

    World headless;
    headless.clock().SetUtcNowMs(1000);
    headless.Step(0.1);
    // A headless calendar moves with the steps: 1000 ms + 0.1 s = 1100 ms. Time answers for this
    // world although w is still alive.
    EXPECT_EQ(Time::UtcNowMs(), 1100);
}
