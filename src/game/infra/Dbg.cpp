/*
 * Filters messages by level and writes the survivors to the engine log behind a local-time prefix.
 * The level is tested first, so a suppressed message costs no clock read.
 */
#include "game/infra/Dbg.h"

#include <cstdio>
#include <ctime>

#include "engine/Log.h"
#include "engine/Time.h"

std::string Dbg::GetHead()
{
    // The engine clock, so that log lines carry the same moment the game sees.
    int64_t local = engine::Time::LocalMs(engine::Time::UtcNowMs());
    // Rounds down before 1970 too, keeping ms in 0 to 999: local -1 gives secs -1 and ms 999.
    int64_t secs = local >= 0 ? local / 1000 : (local - 999) / 1000;
    int ms = static_cast<int>(local - secs * 1000);
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);  // already shifted to local time
    char buf[48];
    size_t n = std::strftime(buf, sizeof buf, "[%Y-%m-%d %H:%M:%S ", &tm);
    // Starts at n, over strftime's terminator, so both parts form one string.
    std::snprintf(buf + n, sizeof buf - n, "%03d] ", ms);
    return buf;
}

void Dbg::Log(const std::string& message)
{
    if (debugLevel <= DEBUGLEVEL::DEBUG)
        engine::Log::Write(engine::Severity::Debug, GetHead() + message);
}

void Dbg::LogWarning(const std::string& message)
{
    if (debugLevel <= DEBUGLEVEL::WARNING)
        engine::Log::Write(engine::Severity::Warning, GetHead() + message);
}

void Dbg::LogError(const std::string& message)
{
    if (debugLevel <= DEBUGLEVEL::ERROR)
        engine::Log::Write(engine::Severity::Error, GetHead() + message);
}
