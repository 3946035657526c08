/*
 * Checks how setting entries are registered, read, converted and stored. Each entry has a
 * descriptor of the form kind/default: the kind decides how a value is stored and converted, and
 * the default is returned while the store has no value. The tests call the static functions and
 * then look at the raw store, because the stored form matters as much as the value read back. The
 * descriptor table is shared between tests and filled only when empty, so a test that alters an
 * entry has to restore it.
 */
#include "game/playerdata/PlayerSettingComponent.h"

#include "PlayerDataFixture.h"

#include <gtest/gtest.h>

using E = PlayerSettingEnum;
using PSC = PlayerSettingComponent;
using testing_playerdata::StoreTest;

namespace {
// A record with one integer and one text member, enough to try the JSON functions on both kinds.
struct Probe {
    int32_t a = 0;
    std::string b;
};
// The JSON library finds this by argument-dependent lookup, so it has to stay in the same
// namespace as Probe.
void to_json(nlohmann::json& j, const Probe& p)
{
    j = {{"a", p.a}, {"b", p.b}};
}
// The reading half. A member that is absent or of the wrong type makes the whole record
// unreadable; there is no partly filled result.
void ReadStored(const storedjson::Json& j, Probe& p, std::string_view w)
{
    storedjson::Member(j, "a", p.a, w);
    storedjson::Member(j, "b", p.b, w);
}
} // namespace

class PlayerSettings : public StoreTest {};

TEST_F(PlayerSettings, RegistersTwentySixEntriesWithTheirDescriptors)
{
    auto& dic = PSC::SettingDic();
    EXPECT_EQ(dic.size(), 26u);
    // An enum member without a descriptor; a later test uses it as the unregistered key.
    EXPECT_FALSE(dic.contains(E::Frequency));
    EXPECT_EQ(dic.at(E::Coins), "Int/100");
    EXPECT_EQ(dic.at(E::Prop2), "Int/3");
    EXPECT_EQ(dic.at(E::PropGetCount4), "Int/5");
    EXPECT_EQ(dic.at(E::UnLockBackGrounds), "String/[1]");
    EXPECT_EQ(dic.at(E::PlayerTaskInfo2), "String/");
    EXPECT_EQ(dic.at(E::ScoreGame), "Bool/true");
    EXPECT_EQ(dic.at(E::PlayerInfoEmailAccount), "String/StringNew");

    PSC::InitData(); // a second call changes nothing and is reported
    EXPECT_EQ(dic.size(), 26u);
    // One line for each of the 26 entries, since the table was already filled before this call.
    EXPECT_EQ(Logged("already registered"), 26);
}

TEST_F(PlayerSettings, FreshInstallReadsDefaultsWithoutWritingThem)
{
    struct Case {
        E key;
        // Variants compare the held type before the value, so the cases spell out int32_t, bool
        // and std::string: int32_t{1} would not equal true.
        SettingValue expected;
    } cases[] = {
        {E::Coins, int32_t{100}},
        {E::Prop3, int32_t{3}},
        {E::PropGetCount2, int32_t{5}},
        {E::GameBackground, int32_t{1}},
        {E::LevelId, int32_t{1}},
        {E::TimeDay, int32_t{0}},
        {E::PlyerGuideLevel, int32_t{1}},
        {E::UnLockBackGrounds, std::string("[1]")},
        {E::MusicSwitch, true},
        {E::PlayerInfoToken, std::string("StringNew")},
        {E::PlayerTaskInfo1, std::string()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PSC::ReadSetting(c.key), c.expected) << PSC::KeyName(c.key);
        EXPECT_FALSE(store->HasKey(PSC::KeyName(c.key))) << "reading wrote " << PSC::KeyName(c.key);
    }
    // The default of this entry holds no JSON document, so the result is empty and not a default
    // Probe.
    EXPECT_FALSE(PSC::ReadJson<Probe>(E::PlayerTaskInfo1).has_value());
}

TEST_F(PlayerSettings, EncodesEachKindUnderTheMemberName)
{
    EXPECT_TRUE(PSC::SaveSetting(E::Coins, 42));
    // The fallback of -1 tells a missing key from a stored value.
    EXPECT_EQ(store->GetInt("Coins", -1), 42);
    EXPECT_TRUE(PSC::SaveSetting(E::SoundSwitch, false));
    // Bool entries are stored as text, not as a number.
    EXPECT_EQ(store->GetString("SoundSwitch"), "false");
    EXPECT_TRUE(PSC::SaveSetting(E::PlyerGuideLevel, 7));
    EXPECT_EQ(store->GetInt("PlyerGuideLevel"), 7);
    EXPECT_TRUE(PSC::SaveSetting(E::PlayerInfoId, std::string("u-17")));
    EXPECT_EQ(store->GetString("PlayerInfoId"), "u-17");
    EXPECT_EQ(PSC::ReadInt(E::Coins), 42);
    EXPECT_FALSE(PSC::ReadBool(E::SoundSwitch));

    // A Bool entry is true exactly when the stored text is "true".
    for (const char* text : {"True", "TRUE", "1", "", "yes"}) {
        store->SetString("MusicSwitch", text);
        EXPECT_FALSE(PSC::ReadBool(E::MusicSwitch)) << text;
    }
    store->SetString("MusicSwitch", "true");
    EXPECT_TRUE(PSC::ReadBool(E::MusicSwitch));

    // Values of another type are converted to the entry's kind.
    EXPECT_TRUE(PSC::SaveSetting(E::Stars, std::string("12")));
    EXPECT_EQ(store->GetInt("Stars"), 12);
    EXPECT_TRUE(PSC::SaveSetting(E::PlayerInfoEmailAccount, 5));
    EXPECT_EQ(store->GetString("PlayerInfoEmailAccount"), "5");
    // Text that is no number is refused before anything is written, so the 12 stays.
    EXPECT_FALSE(PSC::SaveSetting(E::Stars, std::string("twelve")));
    EXPECT_EQ(store->GetInt("Stars"), 12);
}

TEST_F(PlayerSettings, AStoredValueOfAnotherStorageTypeReadsAsZeroOrEmpty)
{
    store->SetString("Coins", "100");
    // The text is neither converted to 100 nor replaced by the default, which is also 100; the 0
    // shows that both were avoided.
    EXPECT_EQ(PSC::ReadSetting(E::Coins), SettingValue(int32_t{0}));
    store->SetInt("PlayerInfoToken", 3);
    EXPECT_EQ(PSC::ReadSetting(E::PlayerInfoToken), SettingValue(std::string()));
}

TEST_F(PlayerSettings, UnregisteredKeyIsReportedAndChangesNothing)
{
    EXPECT_TRUE(std::holds_alternative<std::monostate>(PSC::ReadSetting(E::Frequency)));
    EXPECT_EQ(Logged("没有此设置配置"), 1);
    EXPECT_FALSE(PSC::SaveSetting(E::Frequency, 3));
    EXPECT_EQ(Logged("没有此设置配置"), 2);
    EXPECT_FALSE(store->HasKey("Frequency"));
    // The typed reader turns the empty variant into 0.
    EXPECT_EQ(PSC::ReadInt(E::Frequency), 0);
}

TEST_F(PlayerSettings, DescriptorOfNoKnownKindReadsZeroWithTheLogLines)
{
    auto& dic = PSC::SettingDic();
    // Kept for the last line of the test, because the table outlives it.
    const std::string saved = dic.at(E::Stars);
    dic[E::Stars] = "Number/4";
    // Nothing is stored yet, so the default is what gets interpreted, and this path logs one line
    // only.
    EXPECT_EQ(PSC::ReadSetting(E::Stars), SettingValue(int32_t{0}));
    EXPECT_EQ(Logged("设置配置错误！"), 1);
    EXPECT_EQ(Logged("找不到此设置类型！"), 0);

    EXPECT_FALSE(PSC::SaveSetting(E::Stars, 9));
    EXPECT_EQ(Logged("找不到此设置类型！"), 1);
    // Written directly, since SaveSetting has just refused the entry. With a value present the
    // read fails on that as well and logs both lines, which takes each count to 2.
    store->SetInt("Stars", 9);
    EXPECT_EQ(PSC::ReadSetting(E::Stars), SettingValue(int32_t{0}));
    EXPECT_EQ(Logged("找不到此设置类型！"), 2);
    EXPECT_EQ(Logged("设置配置错误！"), 2);
    dic[E::Stars] = saved;
}

TEST_F(PlayerSettings, JsonRoundTripsInAnyMemberOrder)
{
    ASSERT_TRUE(PSC::SaveJson(E::PlayerTaskInfo1, Probe{5, "x"}));
    EXPECT_EQ(store->GetString("PlayerTaskInfo1"), R"({"a":5,"b":"x"})");
    // Members are found by name, so their order does not matter and an unknown one is ignored.
    store->SetString("PlayerTaskInfo1", R"({"b":"y","extra":[1],"a":-3})");
    auto p = PSC::ReadJson<Probe>(E::PlayerTaskInfo1);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->a, -3);
    EXPECT_EQ(p->b, "y");
}

TEST_F(PlayerSettings, UnreadableJsonIsReportedReadsAsTheDefaultAndIsKept)
{
    // In the 32-bit case the number is 2^32, whose low 32 bits are 0; a plain cast would pass it
    // off as a valid 0.
    const char* bad[] = {
        "{\"a\":1,",                  // cut short
        "not json",                   // not JSON at all
        R"({"a":"1","b":"x"})",       // a text where an integer belongs
        R"({"a":1.5,"b":"x"})",       // a fraction where an integer belongs
        R"({"a":true,"b":"x"})",      // a boolean where an integer belongs
        R"({"a":1,"b":2})",           // a number where a text belongs
        R"({"a":4294967296,"b":""})", // beyond 32 bits
        R"({"b":"x"})",               // a member missing
        R"([1,2])",                   // not an object
        "null",
    };
    for (const char* text : bad) {
        lines.clear();
        store->SetString("PlayerTaskInfo2", text);
        // An absent entry also gives an empty result; this flag is what tells the caller that
        // there was text and it could not be read.
        bool unreadable = false;
        EXPECT_FALSE(PSC::ReadJson<Probe>(E::PlayerTaskInfo2, &unreadable).has_value()) << text;
        EXPECT_TRUE(unreadable) << text;
        EXPECT_EQ(Logged("PlayerTaskInfo2"), 1) << text;
        EXPECT_EQ(store->GetString("PlayerTaskInfo2"), text);
    }
}
