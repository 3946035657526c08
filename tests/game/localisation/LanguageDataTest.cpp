/*
 * Checks how texts, cash amounts and plural words follow the device language. The fixture writes a
 * small LanguageInfo table to a temporary resource folder and reloads LanguageData from it; tests
 * then look texts up for a given language or set the device language through PlatformLanguage.
 * Both the loaded table and the language override outlive a single test, so the table is reloaded
 * in SetUp and the override is cleared afterwards. Expected warnings are read from a LogCapture,
 * which has to exist before the call that logs.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/config/ConfigError.h"
#include "game/infra/Extensions.h"
#include "game/infra/Format.h"
#include "game/localisation/LanguageData.h"
#include "game/localisation/Plural.h"
#include "game/localisation/PlatformLanguage.h"
#include "tests/game/config/TableFixture.h"

namespace {

// A small text table: "$" per language, one complete key, one with gaps.
const char* kTable = R"(
  {"Key": "$", "English": "$", "Indonesian": "Rp", "Japanese": "¥", "Korean": "₩", "Russian": "₽"},
  {"Key": "Max", "English": "Max", "Indonesia": "never read", "Indonesian": "Maks", "Japanese": "MAX",
   "Korean": "최대", "Russian": "Макс.", "Spanish": "Máx."},
  {"Key": "次数不足!", "English": "No tries left!", "Indonesia": "never read"},
  {"Key": "空的", "English": ""}
)";

// Supplies kTable as the text table. Tests that need no table, or a faulty one, use plain TEST and
// do their own setup.
class Localisation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The records must be written before the reload, which reads them.
        resources.WriteRecords("LanguageInfo", kTable);
        LanguageData::Reload();
    }
    void TearDown() override { PlatformLanguage::SetOverride(""); }
    TempResources resources;
};

}  // namespace

TEST(SystemLanguage, FollowsTheHostLanguageCode)
{
    struct Case {
        const char* host;
        Language lang;
    };
    // The part before the underscore decides, in either letter case, and in is the older code for
    // Indonesian beside id. A hyphen is not accepted as the separator, so ja-JP ends up as
    // English, like unknown and empty codes.
    for (Case c : {Case{"ja_JP", Language::Japanese}, Case{"ko_KR", Language::Korean}, Case{"ru_RU", Language::Russian},
                   Case{"in_ID", Language::Indonesia}, Case{"id_ID", Language::Indonesia},
                   Case{"ru", Language::Russian}, Case{"Ja_jp", Language::Japanese}, Case{"pt_BR", Language::English},
                   Case{"zh_CN", Language::English}, Case{"ja-JP", Language::English}, Case{"", Language::English}}) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(LanguageData::LanguageFromHost(c.host), c.lang);
    }
}

TEST(SystemLanguage, ComesFromTheOverrideElseTheLocale)
{
    const char* saved = std::getenv("LANG");
    // Copied because the setenv calls below may invalidate the pointer that getenv returned.
    const std::string savedLang = saved ? saved : "";
    // LC_ALL and LC_MESSAGES take precedence over LANG in POSIX locales and would hide the values
    // set here.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "ru_RU.UTF-8", 1);
    // The encoding after the dot is cut off.
    EXPECT_EQ(PlatformLanguage::LanguageAndCountry(), "ru_RU");
    EXPECT_EQ(LanguageData::CurLanguage(), Language::Russian);
    // The C locale names no language, so the default en_US is used.
    setenv("LANG", "C", 1);
    EXPECT_EQ(PlatformLanguage::LanguageAndCountry(), "en_US");
    // LANG is still C here, so Korean can only come from the override.
    PlatformLanguage::SetOverride("ko_KR");
    EXPECT_EQ(LanguageData::SystemLanguage(), Language::Korean);
    PlatformLanguage::SetOverride("");
    // A LANG that was not set before is removed again, not left as an empty variable.
    if (saved)
        setenv("LANG", savedLang.c_str(), 1);
    else
        unsetenv("LANG");
}

TEST_F(Localisation, ReadsTheColumnOfTheLanguageWithFallbacks)
{
    struct Case {
        const char* key;
        Language lang;
        const char* text;
    };
    const Case cases[] = {
        {"Max", Language::Japanese, "MAX"},
        {"Max", Language::Indonesia, "Maks"},           // the Indonesian column, not Indonesia
        {"次数不足!", Language::Indonesia, "No tries left!"},  // empty → English
        {"Max", Language::Spanish, "Máx."},             // other columns are selectable
        {"Max", Language::Polish, "Max"},
        {"空的", Language::Russian, "空的"},            // no English either → the key
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(LanguageData::GetLocalization(c.key, c.lang), c.text);
    }
    // Falling back to English or to the key because of an empty text is normal and must not be
    // logged, unlike the missing keys and languages of the next test.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(Localisation, MissingKeyOrLanguageShowsTheKeyAndLogs)
{
    LogCapture log;
    EXPECT_EQ(LanguageData::GetLocalization("没有这个键", Language::English), "没有这个键");
    EXPECT_TRUE(log.Has("LanguageInfoDic doesn't contains key:没有这个键"));
    // 99 is cast from outside the enum, so the log shows the number where a known language would
    // show its name.
    EXPECT_EQ(LanguageData::GetLocalization("Max", static_cast<Language>(99)), "Max");
    EXPECT_TRUE(log.Has("LanguageInfo doesn't have language:99"));
}

TEST_F(Localisation, CurrentLanguageFollowsTheDevice)
{
    // Here the lookups get no language argument and have to take it from the device; pt_BR has no
    // language of its own and reads English.
    PlatformLanguage::SetOverride("in_ID");
    EXPECT_EQ(LanguageData::GetLocalization("Max"), "Maks");
    PlatformLanguage::SetOverride("pt_BR");
    EXPECT_EQ(LanguageData::GetLocalization("Max"), "Max");
}

TEST_F(Localisation, CashIsWrittenInTheLanguagesForm)
{
    struct Case {
        Language lang;
        int32_t cents;
        const char* text;
    };
    // The factors on the cents are 1/100 for English, 100 for Indonesia, 0.75 for Russian, 1 for
    // Japanese and 10 for Korean: 150 cents give 1.5, 15000, 112.5, 150 and 1500. Trailing zeros
    // are dropped, so 200 is 2 and not 2.00. The amount 30000000 checks large values: multiplied
    // by 75 it would exceed 32 bits, and the result must be written without an exponent.
    const Case cases[] = {
        {Language::English, 150, "1.5"},    {Language::English, 200, "2"},       {Language::English, 120, "1.2"},
        {Language::English, 105, "1.05"},    {Language::English, 2000, "20"},     {Language::English, 2050, "20.5"},
        {Language::English, 2005, "20.05"},  {Language::English, 0, "0"},         {Language::English, 1, "0.01"},
        {Language::Indonesia, 150, "15000"}, {Language::Indonesia, 2000, "200000"},
        {Language::Russian, 4, "3"},         {Language::Russian, 150, "112.5"},   {Language::Russian, 1, "0.75"},
        {Language::Russian, 2000, "1500"},   {Language::Russian, 30000000, "22500000"},
        {Language::Japanese, 150, "150"},    {Language::Japanese, 2000, "2000"},
        {Language::Korean, 150, "1500"},     {Language::Korean, 0, "0"},          {Language::Korean, 2000, "20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LanguageName(c.lang) + " " + std::to_string(c.cents));
        EXPECT_EQ(LanguageData::ConvertCashToLanguage(c.cents, false, c.lang), c.text);
    }
}

TEST_F(Localisation, CashSymbolIsTheLanguagesDollarEntry)
{
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(150, true, Language::English), "$1.5");
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(150, true, Language::Indonesia), "Rp15000");
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(150, true, Language::Russian), "₽112.5");
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(150, true, Language::Japanese), "¥150");
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(150, true, Language::Korean), "₩1500");
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(0, true, Language::Korean), "₩0");
    LogCapture log;
    // The table has no French symbol and there is no French conversion, so the bare cents come
    // back and the gap is logged.
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(150, true, Language::French), "150");
    EXPECT_TRUE(log.Has("LanguageInfo doesn't have language:French"));
    EXPECT_EQ(LanguageData::CashString(150, true, Language::French), "$1.5");  // the English form
}

TEST(LanguageTable, RepeatedKeyIsAnError)
{
    TempResources r;
    // The third record repeats the key of the first. The error must name the record, counted from
    // 1, and the key, so that the table's editor can find it.
    r.WriteRecords("LanguageInfo", R"({"Key": "No", "English": "No"}, {"Key": "Use"}, {"Key": "No"})");
    try {
        LanguageData::Reload();
        // Reached if the reload accepts the table; without it the test would pass when no
        // exception is thrown.
        FAIL() << "no error";
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("record 3"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"No\""), std::string::npos) << e.what();
    }
}

TEST_F(Localisation, ToCashStringFollowsTheCurrentLanguage)
{
    PlatformLanguage::SetOverride("en_US");
    EXPECT_EQ(Extensions::ToCashString(2000, false), "20");
    EXPECT_EQ(Extensions::ToCashString(2050, false), "20.5");
    EXPECT_EQ(Extensions::ToCashString(2005, true), "$20.05");
    PlatformLanguage::SetOverride("ru_RU");
    EXPECT_EQ(Extensions::ToCashString(150, true), "₽112.5");
    // The overload without a language also follows the device: 2000 cents times 0.75 is 1500.
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(2000, false), "1500");
}

TEST(Plural, EachLanguagePicksTheFormItsNumbersTake)
{
    struct Case {
        Language language;
        int64_t n;
        size_t form;
    };
    // form is the zero-based position in the word list. Russian goes by the last digit except for
    // 11 to 14, so 21 takes form 0 and 22 form 1, but 11 and 111 take form 2; the sign is ignored.
    // Polish gives 21 the third form, French counts 0 as singular, and Japanese, Korean and
    // Indonesian have a single form.
    const Case cases[] = {
        {Language::English, 0, 1},   {Language::English, 1, 0},   {Language::English, 2, 1},
        {Language::English, 21, 1},  {Language::Russian, 0, 2},   {Language::Russian, 1, 0},
        {Language::Russian, 2, 1},   {Language::Russian, 4, 1},   {Language::Russian, 5, 2},
        {Language::Russian, 11, 2},  {Language::Russian, 12, 2},  {Language::Russian, 14, 2},
        {Language::Russian, 21, 0},  {Language::Russian, 22, 1},  {Language::Russian, 111, 2},
        {Language::Russian, 101, 0}, {Language::Russian, -1, 0},  {Language::Polish, 21, 2},
        {Language::Polish, 22, 1},   {Language::French, 0, 0},    {Language::Japanese, 1, 0},
        {Language::Korean, 5, 0},    {Language::Indonesia, 21, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluralIndex(c.language, c.n), c.form) << LanguageName(c.language) << " " << c.n;
}

TEST(Plural, FormattingPicksTheWordForTheCount)
{
    PlatformLanguage::SetOverride("ru_RU");
    // The forms stand in PluralIndex order: for 21 the index is 0 and picks the first word, for 3
    // it is 1 and picks the second.
    const char* text = "Ещё {0} {0|уровень|уровня|уровней}";
    EXPECT_EQ(fmtx::Format(text, 21), "Ещё 21 уровень");
    EXPECT_EQ(fmtx::Format(text, "3"), "Ещё 3 уровня");            // screens pass the count as text
    EXPECT_EQ(fmtx::Format("{0} {0|plitka}", 7), "7 plitka");       // fewer forms than the rule: the last
    EXPECT_EQ(fmtx::Format("{1|a|b}", 1), "{1|a|b}");                // no such value: left as written
    PlatformLanguage::SetOverride("en_US");
    // The word choice and a number format work in one text: 1 takes the singular and d2 pads 5 to
    // two digits.
    EXPECT_EQ(fmtx::Format("{0} {0|level|levels} in {1:d2}s", 1, 5), "1 level in 05s");
    // A repeated index is listed once and a number format does not hide it, while doubled braces
    // and a name that is not a number are no placeholders.
    EXPECT_EQ(fmtx::ShownArgs("{0} {0|a|b} {2:d2} {{3}} {x}"), (std::vector<size_t>{0, 2}));
    // Choosing a word by a value does not show the value itself.
    EXPECT_EQ(fmtx::ShownArgs("{1|a|b}"), std::vector<size_t>{});
    // A plain TEST has no TearDown of the fixture, so the override is cleared here to keep it from
    // reaching later tests.
    PlatformLanguage::SetOverride("");
}
