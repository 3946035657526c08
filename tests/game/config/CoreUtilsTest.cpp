/*
 * Checks the text cipher used for tables and the day and month numbers taken from the world's
 * clock. Cipher tests go through AESEncrypt and AESDecrypt, which return an empty optional for
 * empty text and throw CipherError on bad input. The calendar test changes the process-wide TZ
 * variable, so it has to put the old value back before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/World.h"

#include "game/config/CoreUtils.h"
#include "wire/Ciphers.h"

using CoreUtils::Utils;

TEST(CoreUtils, EmptyTextEnciphersAndDeciphersToNothing)
{
    EXPECT_FALSE(Utils::AESEncrypt("").has_value());
    EXPECT_FALSE(Utils::AESDecrypt("").has_value());
}

TEST(CoreUtils, SixteenByteTextGivesAWholePaddingBlockMore)
{
    // Exactly 16 bytes, one full block, so the padding takes a second block: 32 bytes. 32 = 10 × 3
    // + 2, hence a single '=' at the end.
    auto c = Utils::AESEncrypt("LevelInfoLevelIn");
    ASSERT_TRUE(c);
    auto bytes = ciphers::Base64Decode(*c);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 32u);
    EXPECT_EQ(c->back(), '=');  // standard Base64 with padding
}

TEST(CoreUtils, RoundTripsUtf8Text)
{
    const std::string text = "{\"Key\":\"次数不足!\",\"Russian\":\"Попытки\"}";
    auto c = Utils::AESEncrypt(text);
    ASSERT_TRUE(c);
    EXPECT_EQ(Utils::AESDecrypt(*c).value_or(""), text);
}

TEST(CoreUtils, BadCipherTextIsAnErrorForTheCaller)
{
    const std::string good = *Utils::AESEncrypt("some table text");
    const std::string otherKey = *Utils::AESEncrypt("some table text", "0123456789abcdef");
    // Cutting four Base64 characters leaves valid Base64 of 15 bytes, no longer a whole block.
    for (const std::string& bad : {std::string("not base64 at all!"), good.substr(0, good.size() - 4),
                                  ciphers::Base64Encode(std::string(15, 'x')), otherKey}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Utils::AESDecrypt(bad), CoreUtils::CipherError);
    }
}

TEST(CoreUtils, DayAndMonthNumbersFollowTheLocalCalendar)
{
    // 2026-12-31 20:00 UTC is already 2027-01-01 05:00 in Tokyo.
    const char* oldTz = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "JST-9", 1);
    tzset();
    {
        engine::World w;
        using namespace std::chrono;
        w.clock().SetUtcNowMs(duration_cast<milliseconds>((sys_days(2026y / 12 / 31) + 20h).time_since_epoch()).count());
        EXPECT_EQ(Utils::DaySince1970(), sys_days(2027y / 1 / 1).time_since_epoch().count());
        // 23640 is 1970 × 12, so January 1970 counts as 1 and January 2027 as 685.
        EXPECT_EQ(Utils::MonthSince1970(), 2027 * 12 + 1 - 23640);
        w.clock().SetUtcNowMs(0);  // 1970-01-01 09:00 in Tokyo: day 0, month 1
        EXPECT_EQ(Utils::DaySince1970(), 0);
        EXPECT_EQ(Utils::MonthSince1970(), 1);
    }
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
