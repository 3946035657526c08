/*
 * Checks the typed values kept under string keys in the store: scalars, date-times, lists and
 * dictionaries. Each object holds a key and perhaps a default, and a read goes to the store, so
 * two objects with one key see each other's writes. Tests therefore work from both sides, writing
 * raw text and reading it through the object, or the reverse. Text that cannot be parsed is
 * refused by ResetValue. If it is already stored, it reads as the default (the earliest date for
 * date-times), is logged and stays as it was.
 */
#include "game/playerdata/StoredValue.h"

#include "PlayerDataFixture.h"
#include "game/playerdata/DictionaryData.h"
#include "game/playerdata/ListData.h"

#include <gtest/gtest.h>

using testing_playerdata::StoreTest;

class StoredValues : public StoreTest {};

TEST_F(StoredValues, ScalarsReadTheirDefaultsAndShareOneKey)
{
    // The two defaults differ so that the 12 read through b can only have come from the store.
    IntData a("count", 7), b("count", 0);
    EXPECT_EQ(a.Value(), 7);
    a.SetValue(12);
    EXPECT_EQ(b.Value(), 12); // nothing is cached
    EXPECT_EQ(b.ToString(), "12");

    BoolData flag("flag", true);
    EXPECT_TRUE(flag.Value());
    EXPECT_EQ(flag.ToString(), "True");
    // For a flag, the text "0" stores 0 and a word such as "anything" stores 1, so here no text is
    // rejected as it is for numbers.
    flag.ResetValue("0");
    EXPECT_EQ(store->GetInt("flag", -1), 0);
    EXPECT_EQ(flag.ToString(), "False");
    flag.ResetValue("anything");
    EXPECT_EQ(store->GetInt("flag", -1), 1);
    store->SetInt("flag", -2);
    EXPECT_FALSE(flag.Value()); // true only above 0

    LongData big("big", -1);
    EXPECT_EQ(big.Value(), -1);
    // This is 2^53 + 1, the first whole number a double cannot hold. It survives because the value
    // is stored as text.
    big.SetValue(9007199254740993LL);
    EXPECT_EQ(store->GetString("big"), "9007199254740993");
    EXPECT_EQ(big.Value(), 9007199254740993LL);

    FloatData f("f", 0.5f);
    EXPECT_EQ(f.Value(), 0.5f);
    // The text must come back as "0.1", not as the longer decimal expansion of the nearest float.
    ASSERT_TRUE(f.ResetValue("0.1"));
    EXPECT_EQ(f.Value(), 0.1f);
    EXPECT_EQ(f.ToString(), "0.1");

    StringData s("s", "dflt");
    EXPECT_EQ(s.Value(), "dflt");
    s.ResetValue("");
    EXPECT_EQ(s.Value(), ""); // an empty text is a stored value, not nothing
}

TEST_F(StoredValues, ResetValueWithTextThatDoesNotParseStoresNothing)
{
    IntData i("i", 3);
    LongData l("l", 4);
    FloatData f("f", 5);
    DateTimeData d("d", "");
    // "12x" and "1.5e" begin with a valid number, so parsing a prefix is not enough: the whole
    // text has to fit. The last one has the form of a date, but its month is 13.
    for (const char* text : {"", "abc", "12x", "1.5e", "2026-13-01 00:00:00"}) {
        EXPECT_FALSE(i.ResetValue(text)) << text;
        EXPECT_FALSE(l.ResetValue(text)) << text;
        EXPECT_FALSE(d.ResetValue(text)) << text;
    }
    EXPECT_FALSE(i.ResetValue("99999999999")); // beyond 32 bits
    EXPECT_FALSE(f.ResetValue("x"));
    // HasKey is asked instead of Value, because an absent key and a stored default would read the
    // same.
    for (const char* key : {"i", "l", "f", "d"})
        EXPECT_FALSE(store->HasKey(key)) << key;
    // Blanks around a number are accepted.
    EXPECT_TRUE(i.ResetValue(" -42 "));
    EXPECT_EQ(i.Value(), -42);
}

TEST_F(StoredValues, DateTimesReadEarliestUntilStoredAndRoundTrip)
{
    DateTimeData none("when", "");
    EXPECT_EQ(none.ToString(), "0001-01-01 00:00:00");
    DateTimeData dflt("when", "2026-12-23 10:15:00");
    EXPECT_EQ(dflt.ToString(), "0001-01-01 00:00:00"); // the default text does not count
    EXPECT_FALSE(store->HasKey("when"));
    // Input may have a T between date and time, while the stored form has a space. The 29th is
    // valid because 2024 is a leap year.
    ASSERT_TRUE(none.ResetValue("2024-02-29T23:59:58"));
    EXPECT_EQ(store->GetString("when"), "2024-02-29 23:59:58");
    EXPECT_EQ(dflt.Value(), none.Value());
    store->SetString("when", "garbage");
    // One read of the bad text gives the earliest date and one log entry, and the text itself is
    // left alone.
    EXPECT_EQ(none.Value(), DateTimeData::MinValue());
    EXPECT_EQ(Logged("stored value when is unreadable"), 1);
    EXPECT_EQ(store->GetString("when"), "garbage");
}

TEST_F(StoredValues, NewListStoresItsDefaultOnFirstRead)
{
    ListData<int32_t> empty("list");
    // This read also writes: the key was absent, so the default, here an empty list, is put in the
    // store.
    EXPECT_TRUE(empty.Value().empty());
    EXPECT_EQ(store->GetString("list"), R"({"values":[]})");

    ListData<std::string> names("names", std::vector<std::string>{"a", "b"});
    EXPECT_EQ(names.Count(), 2);
    names.Add("c");
    EXPECT_TRUE(names.Contains("c"));
    EXPECT_TRUE(names.Remove("a"));
    EXPECT_FALSE(names.Remove("zzz"));
    // Removing "a" left "b" and "c", so index 0 is now "b".
    names.Set(0, "B");
    EXPECT_EQ(names.Get(0), "B");
    EXPECT_THROW(names.Get(5), std::out_of_range);
    EXPECT_EQ(names.ToString(), R"({"values":["B","c"]})");
    auto copy = names.Value();
    copy.push_back("not stored");
    EXPECT_EQ(names.Count(), 2);
    // Clearing stores an empty list under the key and does not delete the key.
    names.Clear();
    EXPECT_EQ(store->GetString("names"), R"({"values":[]})");
}

TEST_F(StoredValues, DictionaryRebuildsFromCompletePairsInOrder)
{
    // Three keys but two values: pairs are made while both sides last, so key 2 is dropped. The
    // members also come in the reverse of the order the game writes.
    store->SetString("dict", R"({"values":[10,20],"keys":[3,1,2]})");
    DictionaryData<int32_t, int32_t> d("dict");
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Keys(), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(d.Get(1), 20);

    d.Set(7, 70); // absent: added
    EXPECT_EQ(d.Get(7), 70);
    d.Set(3, 33); // present: removed then added at the end
    // The order went from 3, 1 to 3, 1, 7, and replacing 3 moved it behind 7.
    EXPECT_EQ(store->GetString("dict"), R"({"keys":[1,7,3],"values":[20,70,33]})");
    EXPECT_FALSE(d.Add(1, 0));
    EXPECT_TRUE(d.ContainsValue(70));
    int32_t v = 0;
    EXPECT_FALSE(d.TryGetValue(99, v));
    EXPECT_THROW(d.Get(99), std::out_of_range);
    EXPECT_TRUE(d.Remove(7));
    EXPECT_EQ(d.Pairs().size(), 2u);

    DictionaryData<std::string, bool> fresh("fresh");
    EXPECT_EQ(fresh.Count(), 0);
    EXPECT_EQ(store->GetString("fresh"), R"({"keys":[],"values":[]})");
}

TEST_F(StoredValues, PairOperationsAreNotImplemented)
{
    DictionaryData<int32_t, int32_t> d("dict");
    std::vector<std::pair<int32_t, int32_t>> out;
    EXPECT_THROW(d.IsReadOnly(), NotImplementedError);
    // The overloads that take a pair throw, while Add with a separate key and value works.
    EXPECT_THROW(d.Add(std::pair{1, 2}), NotImplementedError);
    EXPECT_THROW(d.Contains(std::pair{1, 2}), NotImplementedError);
    EXPECT_THROW(d.CopyTo(out, 0), NotImplementedError);
    EXPECT_THROW(d.Remove(std::pair{1, 2}), NotImplementedError);
}

TEST_F(StoredValues, UnreadableSerialisedFormsReadAsDefaultsAndAreKept)
{
    // The default 9 occurs in none of the bad texts, so reading it back proves that nothing was
    // taken from them.
    ListData<int32_t> list("list", std::vector<int32_t>{9});
    DictionaryData<std::string, int32_t> dict("dict");
    // In order: cut-off text, a bare array, values that are no array, a string and a fraction
    // where integers belong, and a missing member.
    const char* badLists[] = {
        "{", "[1,2]", R"({"values":5})", R"({"values":["1"]})", R"({"values":[1.5]})", R"({"other":[]})"};
    for (const char* text : badLists) {
        store->SetString("list", text);
        EXPECT_EQ(list.Value(), std::vector<int32_t>{9}) << text;
        EXPECT_EQ(store->GetString("list"), text);
    }
    // Unlike a values list that is merely too short, a missing one makes the text unreadable. So
    // do keys of the wrong type, a repeated key, a null value and text that is not JSON.
    const char* badDicts[] = {R"({"keys":["a"]})", R"({"keys":[1],"values":[1]})",
                              R"({"keys":["a","a"],"values":[1,2]})", R"({"keys":["a"],"values":[null]})", "keys"};
    for (const char* text : badDicts) {
        store->SetString("dict", text);
        EXPECT_EQ(dict.Count(), 0) << text;
        EXPECT_EQ(store->GetString("dict"), text);
    }
    // Each bad text was read once and logged once: six for the list, five for the dictionary.
    EXPECT_EQ(Logged("stored value list is unreadable"), 6);
    EXPECT_EQ(Logged("stored value dict is unreadable"), 5);

    // ResetValue checks the text before storing it.
    EXPECT_FALSE(list.ResetValue(R"({"values":"x"})"));
    // The refused text left the last of the bad lists in place.
    EXPECT_EQ(store->GetString("list"), R"({"other":[]})");
    EXPECT_TRUE(list.ResetValue(R"({ "values" : [1, 2] })"));
    EXPECT_EQ(list.Value(), (std::vector<int32_t>{1, 2}));
    list.Add(3); // a write replaces the text with the game's own form
    EXPECT_EQ(store->GetString("list"), R"({"values":[1,2,3]})");
}
