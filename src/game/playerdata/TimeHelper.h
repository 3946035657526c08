// The game's clock (read through the engine clock, never the operating system), the texts
// that show durations, and the once-a-second check that notices a new local calendar day.
// A scene singleton; main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/Routine.h"
#include "game/core/Singletons.h"
#include "game/infra/Extensions.h"

class TimeHelper : public SceneSingleton<TimeHelper> {
public:
    static constexpr std::chrono::sys_seconds EpochTicks{};  // 1970-01-01 00:00:00 UTC
    static constexpr int64_t SecondsPerMonth = 2592000;      // a month counts as 30 days
    static constexpr int64_t SecondsPerDay = 86400;
    static constexpr int64_t SecondsPerHour = 3600;
    static constexpr int64_t SecondsPerMinute = 60;

    // Milliseconds (and whole seconds) since EpochTicks by the UTC clock, truncated.
    static int64_t ClientNow();
    static int64_t ClientNowSeconds();
    static int64_t Now() { return ClientNow(); }
    // The local date-time now: the engine clock's moment in the local time zone of that moment.
    static DateTime LocalNow();

    // "00:00:00" once the target (Unix ms) is reached, else TimeFormat of the seconds left.
    static std::string GetLeftTime(int64_t targetMs);
    // Over a day: the text "{0}天{1}小时" in the player's language with days and hours; else "HH:mm:ss" (86400 gives 24:00:00).
    static std::string TimeFormat(int64_t seconds);
    static std::string TimeFormat(int32_t seconds) { return TimeFormat(static_cast<int64_t>(seconds)); }
    // "mm:ss" with whole hours dropped (3725 gives 02:05).
    static std::string TimeFormatShort(int32_t seconds);
    // One unit only: months (30 days), days, hours or minutes ("{0}月", "{0}天", "{0}小时",
    // "{0}分钟" in the player's language).
    static std::string TimeSimpleFormat(int64_t seconds);

    // Starts the day check: every second of game time, a local day number greater than the
    // one in the setting TimeDay is stored there and announced to the player data (daily
    // resets). Needs the settings registered (PlayerSettingComponent::InitData).
    // A day number that goes backwards (clock set back) triggers nothing.
    void StartCheckDay();
    // Today's local day number (reading the stored day first if it was not read yet).
    int32_t GetToday();
    // The last day number seen; -1 until it was read from storage.
    int32_t LastDay() const { return lastDay; }

private:
    engine::Routine CheckDay();
    void SaveToday();
    void NotifyCrossDay();

    int32_t lastDay = -1;
    engine::RoutineHandle checkDay;
};
