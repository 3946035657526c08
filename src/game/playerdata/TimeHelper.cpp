/*
 * Tells the time from the engine clock, formats durations, and runs a routine that detects a new
 * local day. The routine compares today's day number with lastDay, which mirrors the setting
 * TimeDay, and on a later day saves the number and passes the change to PlayerDataManager.
 * GetToday has to run before lastDay is compared, because it is what loads the stored value.
 */
#include "game/playerdata/TimeHelper.h"

#include "engine/KeyValueStore.h"
#include "engine/Time.h"
#include "game/infra/Format.h"
#include "game/localisation/LanguageData.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerSettingComponent.h"

int64_t TimeHelper::ClientNow() { return engine::Time::UtcNowMs(); }

int64_t TimeHelper::ClientNowSeconds() { return ClientNow() / 1000; }

DateTime TimeHelper::LocalNow()
{
    return DateTime(std::chrono::milliseconds(engine::Time::LocalMs(ClientNow())));
}

std::string TimeHelper::GetLeftTime(int64_t targetMs)
{
    // Both sides are cut to whole seconds before subtracting, so a target of 10999 ms already
    // counts as reached at 10000 ms.
    int64_t left = targetMs / 1000 - ClientNowSeconds();
    if (left <= 0)
        return "00:00:00";
    return TimeFormat(left);
}

std::string TimeHelper::TimeFormat(int64_t seconds)
{
    // Exactly one day still takes the clock form below; 90000 seconds give 1 day and 1 hour, with
    // minutes dropped.
    if (seconds > SecondsPerDay)
        return fmtx::Format(LanguageData::GetLocalization("{0}天{1}小时"), seconds / SecondsPerDay, (seconds % SecondsPerDay) / SecondsPerHour);
    return fmtx::Format("{0:d2}:{1:d2}:{2:d2}", seconds / SecondsPerHour, (seconds % SecondsPerHour) / SecondsPerMinute,
                        seconds % SecondsPerMinute);
}

std::string TimeHelper::TimeFormatShort(int32_t seconds)
{
    return fmtx::Format("{0:d2}:{1:d2}", (seconds % SecondsPerHour) / SecondsPerMinute, seconds % SecondsPerMinute);
}

std::string TimeHelper::TimeSimpleFormat(int64_t seconds)
{
    // Tested from the largest unit down, and the remainder is dropped: 45 days show as 1 month,
    // and under 60 seconds shows 0 minutes.
    if (seconds >= SecondsPerMonth)
        return fmtx::Format(LanguageData::GetLocalization("{0}月"), seconds / SecondsPerMonth);
    if (seconds >= SecondsPerDay)
        return fmtx::Format(LanguageData::GetLocalization("{0}天"), seconds / SecondsPerDay);
    if (seconds >= SecondsPerHour)
        return fmtx::Format(LanguageData::GetLocalization("{0}小时"), seconds / SecondsPerHour);
    return fmtx::Format(LanguageData::GetLocalization("{0}分钟"), seconds / SecondsPerMinute);
}

void TimeHelper::StartCheckDay()
{
    if (checkDay.Running())
        return;  // one watch is enough
    checkDay = StartRoutine(CheckDay(), "CheckDay");
}

int32_t TimeHelper::GetToday()
{
    // Loaded on first use rather than at construction, since the settings must be registered by
    // then.
    if (lastDay == -1)
        lastDay = PlayerSettingComponent::ReadInt(PlayerSettingEnum::TimeDay);
    // Days are counted from local time, so the number changes at local midnight, not at UTC
    // midnight.
    return Extensions::DaySince1970(std::chrono::floor<std::chrono::days>(LocalNow()));
}

engine::Routine TimeHelper::CheckDay()
{
    for (;;) {
        int32_t today = GetToday();
        // A negative lastDay triggers nothing. After the clock is set back from day 19800 to
        // 19798, nothing happens until day 19801.
        if (lastDay >= 0 && lastDay < today)
            SaveToday();
        co_await engine::WaitForSeconds(1.0f);
    }
}

void TimeHelper::SaveToday()
{
    // The new day and what it resets are one write: never the day without its reset.
    engine::KeyValueStore::Current().Batch([this] {
        // lastDay moves on before the notification, so code reached through OnCrossDay already
        // sees the new day, and the next check does not announce it again.
        lastDay = GetToday();
        PlayerSettingComponent::SaveSetting(PlayerSettingEnum::TimeDay, lastDay);
        NotifyCrossDay();
    });
}

void TimeHelper::NotifyCrossDay() { PlayerDataManager::Instance().OnCrossDay(); }
