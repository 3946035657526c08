#include <gtest/gtest.h>

#include "game/localisation/UTF8String.h"

TEST(UTF8String, ValueOfEscapesOnlyFourDigitUnits)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"你好a", "\\u4F60\\u597Da"},
        {"é Ж", "é Ж"},                   // 0xE9 and 0x416 have fewer than four digits
        {"ሀ", "\\u1200"},                  // the first four-digit unit
        {"😀", "\\uD83D\\uDE00"},          // a surrogate pair, unit by unit
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UTF8String::ValueOf(c.text).Escaped(), c.escaped);
        EXPECT_EQ(UTF8String::ValueOf(c.text).ToString(), c.text);
    }
}

TEST(UTF8String, ToStringDecodesEveryEscape)
{
    struct Case {
        const char* escaped;
        std::string text;
    };
    const Case cases[] = {
        {"\\u4f60\\U597D", "你好"},
        {"a\\nb\\rc\\td", "a\nb\rc\td"},
        {"\\0", std::string(1, '\0')},
        {"\\'\\\"\\/\\\\", "'\"/\\"},
        {"\\q\\x", "qx"},       // any other character stands for itself
        {"\\u12", "u12"},       // too few hex digits: not a unit escape
        {"\\uZZZZ", "uZZZZ"},
        {"end\\", "end\\"},     // a lone trailing backslash stays
        {"\\uD83D", "\xEF\xBF\xBD"},  // a lone surrogate cannot be written as UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(UTF8String(c.escaped).ToString(), c.text);
    }
}

TEST(UTF8String, HexStringToChar)
{
    EXPECT_EQ(UTF8String::HexStringToChar("4F60"), u'你');
    EXPECT_EQ(UTF8String::HexStringToChar("a"), u'\n');
    EXPECT_THROW(UTF8String::HexStringToChar("12345"), std::invalid_argument);
    EXPECT_THROW(UTF8String::HexStringToChar("g1"), std::invalid_argument);
    EXPECT_THROW(UTF8String::HexStringToChar(""), std::invalid_argument);
}
