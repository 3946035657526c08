/*
 * Checks the time head and the formatting of log lines. The engine clock and TZ are fixed so that
 * the head is predictable, a listener collects what Dbg writes, and both settings are put back
 * before the collected lines are compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "game/infra/Dbg.h"

TEST(Dbg, LinesStartWithTheLocalTimeOfTheEngineClock)
{
    std::string savedTz = std::getenv("TZ") ? std::getenv("TZ") : "";
    // Kept apart from the text, so that an unset TZ is not restored as an empty one.
    bool hadTz = std::getenv("TZ") != nullptr;
    setenv("TZ", "JST-9", 1);
    tzset();
    engine::World w;
    w.clock().SetUtcNowMs(1'798'020'000'007);  // 2026-12-23 10:00:00.007 UTC
    EXPECT_EQ(Dbg::GetHead(), "[2026-12-23 19:00:00 007] ");

    std::vector<std::pair<engine::Severity, std::string>> lines;
    engine::Log::SetListener(
        [](engine::Severity s, const std::string& line, void* user) {
            static_cast<decltype(lines)*>(user)->emplace_back(s, line);
        },
        &lines);
    // Quiets the console only: the listener still receives the Debug and Warning lines, three in
    // all.
    engine::Log::SetConsoleThreshold(engine::Severity::Error);
    Dbg::LogFormat("level {0} took {1:f1}s", 3, 2.5);
    Dbg::LogWarning("careful");
    Dbg::LogErrorFormat("missing {0}", "table");
    // Removed before the local vector it points to goes out of scope.
    engine::Log::SetListener(nullptr, nullptr);
    engine::Log::SetConsoleThreshold(engine::Severity::Debug);
    if (hadTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].first, engine::Severity::Debug);
    EXPECT_EQ(lines[0].second, "[2026-12-23 19:00:00 007] level 3 took 2.5s");
    EXPECT_EQ(lines[1].first, engine::Severity::Warning);
    EXPECT_EQ(lines[2].first, engine::Severity::Error);
    EXPECT_EQ(lines[2].second, "[2026-12-23 19:00:00 007] missing table");
}
