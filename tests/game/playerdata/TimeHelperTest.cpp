/*
 * Tests how durations are worded, how the clock is read and how a change of local day is noticed.
 * The world's clock is set to a chosen moment and stepped, so a midnight passes without waiting.
 * The day check compares the local day number with the one stored under TimeDay and writes only
 * when the day has moved forward. Tests see such a write by deleting the key first and looking for
 * it afterwards. Zone and language are process-wide, so both are put back after use.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "game/localisation/LanguageData.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/playerdata/TimeHelper.h"
#include "tests/game/config/TableFixture.h"

namespace fs = std::filesystem;

namespace {
// Runs with the process's local time zone set to tz, and restores it afterwards.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz)
    {
        // The value is copied because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ"))
            saved = old;
        // Kept apart from the text, so that a variable set to an empty string is restored as empty
        // and not removed.
        hadTz = std::getenv("TZ") != nullptr;
        setenv("TZ", tz, 1);
        // Makes the C library take up the new TZ value; the destructor needs the same call after
        // restoring the old one.
        tzset();
    }
    ~ZoneGuard()
    {
        if (hadTz)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string saved;
    bool hadTz = false;
};

// Unix ms of a local wall time in the current zone.
int64_t LocalToUtcMs(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    std::tm tm{};
    // The tm structure counts years from 1900 and months from 0.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // With -1, mktime works out for itself whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm)) * 1000 + ms;
}

// Days since 1970-01-01, the form in which the day is stored: 2026-12-23 gives 20810.
int32_t DayNumber(int year, int month, int day)
{
    using namespace std::chrono;
    return static_cast<int32_t>(sys_days(std::chrono::year(year) / month / day).time_since_epoch().count());
}

// A world with a store in a directory of its own, emptied at construction so that each instance
// starts without a stored day, even several in one process.
struct DayCheckWorld {
    fs::path dir = fs::temp_directory_path() / ("vossik-day-" + std::to_string(getpid()));
    std::unique_ptr<engine::KeyValueStore> store;
    // Declared after the store, so it is destroyed first and never outlives the store it points
    // to.
    engine::World world;

    DayCheckWorld()
    {
        fs::remove_all(dir);
        store = std::make_unique<engine::KeyValueStore>((dir / "s.sqlite").string());
        world.SetStore(store.get());
        // The settings table outlasts a single world, so it is filled only if nothing has done so
        // yet.
        if (PlayerSettingComponent::SettingDic().empty())
            PlayerSettingComponent::InitData();
    }
    ~DayCheckWorld() { fs::remove_all(dir); }

    bool Stored() const { return store->HasKey("TimeDay"); }
    // -100 stands for an absent key and matches none of the days used here.
    int32_t StoredDay() const { return store->GetInt("TimeDay", -100); }
};
}  // namespace

TEST(TimeHelper, FormatsDurationsInThePlayersLanguage)
{
    TempResources resources;  // the table is read again by the next test that needs one
    resources.WriteRecords("LanguageInfo", R"(
      {"Key": "{0}天{1}小时", "English": "{0}d {1}h", "Japanese": "{0}日{1}時間"},
      {"Key": "{0}月", "English": "{0} mo", "Japanese": "{0}か月"},
      {"Key": "{0}天", "English": "{0} d", "Japanese": "{0}日"},
      {"Key": "{0}小时", "English": "{0} h", "Japanese": "{0}時間"},
      {"Key": "{0}分钟", "English": "{0} min", "Japanese": "{0}分"})");
    // The records were only just written, so the language data has to be read again before any
    // text is formatted.
    LanguageData::Reload();
    struct Case {
        const char* lang;
        int64_t seconds;
        const char* format;
        const char* shortFormat;
        const char* simple;
    };
    // The rows sit on the edges. Exactly 86400 s still reads 24:00:00, and the day form begins one
    // second later. The short format drops the hours, so 3600 s gives 00:00. The simple one rounds
    // down to its largest unit and counts 30 days as a month: 2591999 s is 29 d, 2592000 s is 1
    // mo.
    const Case cases[] = {
        {"en_US", 0, "00:00:00", "00:00", "0 min"},
        {"en_US", 59, "00:00:59", "00:59", "0 min"},
        {"en_US", 3600, "01:00:00", "00:00", "1 h"},
        {"en_US", 3725, "01:02:05", "02:05", "1 h"},
        {"en_US", 86399, "23:59:59", "59:59", "23 h"},
        {"en_US", 86400, "24:00:00", "00:00", "1 d"},
        {"en_US", 86401, "1d 0h", "00:01", "1 d"},
        {"en_US", 90061, "1d 1h", "01:01", "1 d"},
        {"en_US", 2591999, "29d 23h", "59:59", "29 d"},
        {"en_US", 2592000, "30d 0h", "00:00", "1 mo"},
        {"ja_JP", 5184000 + 7200, "60日2時間", "00:00", "2か月"},
        {"ja_JP", 90061, "1日1時間", "01:01", "1日"},
        {"ja_JP", 3725, "01:02:05", "02:05", "1時間"},
        {"ja_JP", 59, "00:00:59", "00:59", "0分"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.seconds));
        PlatformLanguage::SetOverride(c.lang);
        EXPECT_EQ(TimeHelper::TimeFormat(c.seconds), c.format);
        EXPECT_EQ(TimeHelper::TimeFormat(static_cast<int32_t>(c.seconds)), c.format);
        EXPECT_EQ(TimeHelper::TimeFormatShort(static_cast<int32_t>(c.seconds)), c.shortFormat);
        EXPECT_EQ(TimeHelper::TimeSimpleFormat(c.seconds), c.simple);
    }
    // The override would otherwise carry over into later tests.
    PlatformLanguage::SetOverride("");
}

TEST(TimeHelper, ClocksAndTimeLeftFollowTheEngineClock)
{
    engine::World w;
    w.clock().SetUtcNowMs(1'700'000'000'123);
    EXPECT_EQ(TimeHelper::ClientNow(), 1'700'000'000'123);
    EXPECT_EQ(TimeHelper::Now(), 1'700'000'000'123);
    EXPECT_EQ(TimeHelper::ClientNowSeconds(), 1'700'000'000);
    // Sixty frames make one second at the default step, which the next line shows as 1000 ms.
    w.StepFrames(60);
    EXPECT_EQ(TimeHelper::ClientNow(), 1'700'000'001'123);

    const int64_t now = TimeHelper::ClientNow();
    // A moment already past gives zero, not a negative time.
    EXPECT_EQ(TimeHelper::GetLeftTime(now - 5000), "00:00:00");
    // The clock stands at .123 of a second, so adding 500 ms reaches .623 without entering a new
    // second.
    EXPECT_EQ(TimeHelper::GetLeftTime(now + 500), "00:00:00");  // the same whole second
    EXPECT_EQ(TimeHelper::GetLeftTime(now + 3725'000), "01:02:05");
    // Two days are worded in the player's language, so the expectation is formatted the same way
    // and not spelled out.
    EXPECT_EQ(TimeHelper::GetLeftTime(now + 2 * 86400'000), TimeHelper::TimeFormat(int64_t{2 * 86400}));
}

TEST(TimeHelper, FirstRunCountsAsANewDayAndStoresToday)
{
    // In a POSIX zone string the sign is reversed: JST-9 is nine hours ahead of UTC.
    ZoneGuard zone("JST-9");
    DayCheckWorld d;
    // 2026-12-23 02:00 in Tokyo is still the 22nd in UTC: the local day is the one stored.
    d.world.clock().SetUtcNowMs(LocalToUtcMs(2026, 12, 23, 2, 0, 0));
    TimeHelper::Instance().StartCheckDay();
    EXPECT_EQ(TimeHelper::Instance().LastDay(), DayNumber(2026, 12, 23));
    EXPECT_EQ(d.StoredDay(), DayNumber(2026, 12, 23));
}

TEST(TimeHelper, MidnightIsNoticedOnceWithinASecond)
{
    // Local midnight in a zone ahead of UTC, a zone behind it on the night daylight saving
    // starts (the day is 23 hours long), and UTC.
    struct Case {
        const char* zone;
        int year, month, day;  // the day that ends at the midnight
    };
    // The second zone starts daylight saving on the second Sunday in March, which is 2026-03-08.
    // The UTC case also crosses the end of a year.
    const Case cases[] = {{"JST-9", 2026, 12, 23}, {"EST5EDT,M3.2.0,M11.1.0", 2026, 3, 8}, {"UTC0", 2026, 12, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        ZoneGuard zone(c.zone);
        DayCheckWorld d;
        const int32_t today = DayNumber(c.year, c.month, c.day);
        // With today already stored, starting the check finds nothing new.
        d.store->SetInt("TimeDay", today);  // already seen today
        d.world.clock().SetUtcNowMs(LocalToUtcMs(c.year, c.month, c.day, 23, 59, 58, 500));
        TimeHelper::Instance().StartCheckDay();
        EXPECT_EQ(TimeHelper::Instance().LastDay(), today);
        d.store->DeleteKey("TimeDay");  // a write from here on shows a day change

        d.world.StepSeconds(1.0);  // 23:59:59.5
        EXPECT_FALSE(d.Stored());
        d.world.StepSeconds(1.0);  // 00:00:00.5: the first check after midnight
        ASSERT_TRUE(d.Stored());
        EXPECT_EQ(d.StoredDay(), today + 1);

        // Deleted again so that a second write for the same midnight would show.
        d.store->DeleteKey("TimeDay");
        d.world.StepSeconds(30.0);
        EXPECT_FALSE(d.Stored()) << "noticed twice";
        // 23:00 on the old day plus 24 hours is 23:00 on the new one. This holds in the daylight
        // saving case too, because the clocks had already changed by that evening.
        d.world.clock().SetUtcNowMs(LocalToUtcMs(c.year, c.month, c.day, 23, 0, 0) + 24 * 3600'000);
        d.world.StepSeconds(1.0);
        EXPECT_FALSE(d.Stored()) << "late evening of the new day is the same day";
    }
}

TEST(TimeHelper, ClockSetBackTriggersNothingUntilTheStoredDayIsPassed)
{
    ZoneGuard zone("UTC0");
    DayCheckWorld d;
    const int32_t stored = DayNumber(2026, 12, 23);
    // The stored day is three days ahead of the clock, as when a player sets the device back.
    d.store->SetInt("TimeDay", stored);
    d.world.clock().SetUtcNowMs(LocalToUtcMs(2026, 12, 20, 12, 0, 0));  // three days back
    TimeHelper::Instance().StartCheckDay();
    d.world.StepSeconds(2.0);
    EXPECT_EQ(d.StoredDay(), stored);
    // The last day comes from the store, not from the clock's earlier date.
    EXPECT_EQ(TimeHelper::Instance().LastDay(), stored);

    d.world.clock().SetUtcNowMs(LocalToUtcMs(2026, 12, 23, 12, 0, 0));  // the stored day again
    d.world.StepSeconds(2.0);
    EXPECT_EQ(d.StoredDay(), stored);

    // Only a day greater than the stored one counts, and the first instant of the 24th is enough.
    d.world.clock().SetUtcNowMs(LocalToUtcMs(2026, 12, 24, 0, 0, 0));
    d.world.StepSeconds(1.0);
    EXPECT_EQ(d.StoredDay(), stored + 1);
}

TEST(TimeHelper, DayCheckEndsWithItsObject)
{
    DayCheckWorld d;
    auto& helper = TimeHelper::Instance();
    helper.StartCheckDay();
    helper.StartCheckDay();  // a second start adds no second watch
    EXPECT_EQ(d.world.RunningRoutineCount(), 1u);
    helper.gameObject().Destroy();
    // The count is read after one more step, once the world has run with the object destroyed.
    d.world.Step();
    EXPECT_EQ(d.world.RunningRoutineCount(), 0u);
}
