#include "game/infra/Dbg.h"

#include <chrono>
#include <ctime>

#include "engine/Log.h"

std::string Dbg::GetHead()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    size_t n = std::strftime(buf, sizeof buf, "[%Y-%m-%d %H:%M:%S ", &tm);
    std::snprintf(buf + n, sizeof buf - n, "%03d] ", static_cast<int>(ms));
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
