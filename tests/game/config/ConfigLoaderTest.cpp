/*
 * Checks how game tables are located, decoded and turned into records, and how the config manager
 * loads them one after another. The loading tests write their own tables into a temporary resource
 * folder and then call the loader; a bad or missing table raises ConfigError, which ErrorOf turns
 * into text to compare. The manager tests start from a minimal set of tables and then replace or
 * remove single ones, so that set must be written first. Where log lines matter, the capture is
 * created before the load.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/World.h"
#include "game/config/ConfigManager.h"
#include "game/config/XlsxJsonStructure.h"
#include "wire/Ciphers.h"
#include "tests/game/config/TableFixture.h"

using namespace XlsxInfo;

namespace {

// LanguageInfo and Notification are listed for the path test only. LoadAllConfig finishes without
// them, as the manager tests write just the nine tables below.
const char* const kTables[] = {"LevelInfo", "SkinInfo",    "TaskInfo",     "BoxInfo",     "ShopInfo",   "PropInfo",
                               "SoundInfo", "GuideInfo",   "LotteryInfo",  "LanguageInfo", "Notification"};
const char* const kConfigTables[] = {"LevelInfo", "SkinInfo",  "TaskInfo",  "BoxInfo",    "ShopInfo",
                                     "PropInfo",  "SoundInfo", "GuideInfo", "LotteryInfo"};

// Every table of ConfigManager with one small record, so LoadAllConfig can run.
void WriteMinimalConfig(const TempResources& r)
{
    for (const char* t : kConfigTables)
        r.WriteRecords(t, "{\"id\": 1}");
}

// Exceptions other than ConfigError pass through and fail the test. If nothing is thrown, the
// returned text matches none of the expected messages, so a load that wrongly succeeds is noticed
// too.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ConfigError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(TablePath, IsTheCipherOfTheNameTwiceUnderJsonsWithoutSlashes)
{
    for (const char* t : kTables) {
        const std::string path = XlsxJsonStructureLoader::ResourcePath(t);
        SCOPED_TRACE(path);
        // The separator is a single backslash, so the prefix is six characters long and substr(6)
        // leaves the bare file name.
        ASSERT_EQ(path.rfind("Jsons\\", 0), 0u);
        const std::string file = path.substr(6);
        EXPECT_EQ(file.find('/'), std::string::npos);
        // Comparing works because the cipher gives the same text for the same input. Base64 text
        // may contain '/', which would act as a directory separator in a file name, hence the
        // replacement.
        std::string expected = *CoreUtils::Utils::AESEncrypt(std::string(t) + t);
        std::replace(expected.begin(), expected.end(), '/', 'a');
        EXPECT_EQ(file, expected);
    }
}

TEST(TableLoader, MissingResourceNamesThePath)
{
    TempResources r;
    const std::string path = XlsxJsonStructureLoader::ResourcePath("SkinInfo");
    EXPECT_EQ(ErrorOf([] { XlsxJsonStructureLoader::Load<SkinInfo>(); }), path + ": was not found");
}

TEST(TableLoader, ReadsRecordsInFileOrderAndFillsMissingFieldsWithZero)
{
    TempResources r;
    // The first record carries a field the struct does not have, which must not stop the load. The
    // second has only an id, so its other fields must come out as zero, false or empty.
    r.WriteRecords("LevelInfo",
                   R"({"id": 7, "row": 2, "column": 3, "typeNum": [1, 2], "step": ["3_L", "x_R"], "hammer": true,
                       "map": [0, 1, 2, 3, 4, 5], "extra": "ignored by the game"},
                      {"id": 2})");
    auto levels = XlsxJsonStructureLoader::Load<LevelInfo>();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].id, 7);
    EXPECT_EQ(levels[0].typeNum, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(levels[0].step, (std::vector<std::string>{"3_L", "x_R"}));
    EXPECT_TRUE(levels[0].hammer);
    const LevelInfo& empty = levels[1];
    EXPECT_EQ(empty.id, 2);
    EXPECT_EQ(empty.row, 0);
    EXPECT_FALSE(empty.boom);
    EXPECT_TRUE(empty.map.empty());
    EXPECT_TRUE(empty.step.empty());

    // The whole number 3 is accepted for a float field, while the next test shows 2.5 being
    // refused for an integer one.
    r.WriteRecords("SoundInfo", R"({"id": 1, "filePath": "Click", "delayTime": 0.25}, {"id": 2, "delayTime": 3})");
    auto sounds = XlsxJsonStructureLoader::Load<SoundInfo>();
    EXPECT_FLOAT_EQ(sounds[0].delayTime, 0.25f);
    EXPECT_FLOAT_EQ(sounds[1].delayTime, 3.0f);
    EXPECT_EQ(sounds[1].filePath, "");

    // 86400000000 is above the 32-bit maximum of 2147483647, so this passes only if the field is
    // read as 64 bits.
    r.WriteRecords("Notification", R"({"Id": 3, "LoopInterval": 86400000000})");
    EXPECT_EQ(XlsxJsonStructureLoader::Load<Notification>()[0].LoopInterval, 86400000000LL);
}

TEST(TableLoader, WrongFieldTypeNamesTableRecordAndField)
{
    struct Case {
        const char* record;
        const char* field;
    };
    // 4294967296 is 2^32 and would turn into 0 if cut to 32 bits, so it must be refused rather
    // than narrowed. A null counts as a wrong type, although leaving the field out is allowed.
    const Case cases[] = {
        {R"({"id": "3"})", "\"id\""},
        {R"({"id": 1, "row": 2.5})", "\"row\""},
        {R"({"id": 1, "row": 4294967296})", "\"row\""},
        {R"({"id": 1, "boom": 1})", "\"boom\""},
        {R"({"id": 1, "typeNum": 3})", "\"typeNum\""},
        {R"({"id": 1, "typeNum": [1, "2"]})", "\"typeNum\""},
        {R"({"id": 1, "step": ["1_L", 2]})", "\"step\""},
        {R"({"id": 1, "map": null})", "\"map\""},
    };
    TempResources r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // A good record goes in front, so the bad one is the second and the message must count
        // records from 1.
        r.WriteRecords("LevelInfo", std::string(R"({"id": 1}, )") + c.record);
        const std::string e = ErrorOf([] { XlsxJsonStructureLoader::Load<LevelInfo>(); });
        EXPECT_NE(e.find("LevelInfo"), std::string::npos) << e;
        EXPECT_NE(e.find("record 2"), std::string::npos) << e;
        EXPECT_NE(e.find(c.field), std::string::npos) << e;
    }
}

TEST(TableLoader, UnreadableDocumentsNameTheTable)
{
    TempResources r;
    const std::string good = *CoreUtils::Utils::AESEncrypt(R"({"data": []})");
    std::string flipped = good;
    // The choice between two letters guarantees a change and keeps the text valid base64, so the
    // failure has to come from a later step than the base64 decoding.
    flipped[3] = flipped[3] == 'A' ? 'B' : 'A';  // tampered cipher text
    // The shortened text has 12 base64 characters, which decode to 9 bytes, less than one 16-byte
    // AES block. The last three texts decrypt properly and fail on their JSON instead.
    const std::string cases[] = {
        "%%% not base64 %%%",
        good.substr(0, 12),  // cut short: not whole blocks
        flipped,
        *CoreUtils::Utils::AESEncrypt("{\"data\": [ {\"id\": 1} "),  // JSON cut off
        *CoreUtils::Utils::AESEncrypt("[1, 2, 3]"),                   // no "data"
        *CoreUtils::Utils::AESEncrypt("{\"data\": 5}"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        r.WriteRaw("GuideInfo", text);
        const std::string e = ErrorOf([] { XlsxJsonStructureLoader::Load<GuideInfo>(); });
        // A result of 0 means the message starts with the table name, not merely that it contains
        // it.
        EXPECT_EQ(e.rfind("GuideInfo", 0), 0u) << e;
    }
}

namespace {
struct UnmarkedRecord {
    int32_t id = 0;
};
}  // namespace

TEST(TableLoader, UnmarkedRecordTypeIsReportedAndYieldsNoRecords)
{
    TempResources r;
    r.WriteRecords("UnmarkedRecord", R"({"id": 1})");
    // This case is logged instead of thrown: the load returns normally with an empty list, even
    // though the table holds a record.
    LogCapture log;
    EXPECT_TRUE(XlsxJsonStructureLoader::Load<UnmarkedRecord>().empty());
    EXPECT_TRUE(log.Has("UnmarkedRecord doesn't has the SerializableAttribute.please add it!"));
}

TEST(ConfigManager, LoadsEveryTableInFileOrderAndLogsTheFinish)
{
    engine::World world;
    TempResources r;
    WriteMinimalConfig(r);
    r.WriteRecords("ShopInfo", R"({"id": 5, "propId": 4, "price": 60}, {"id": 1, "propId": 1}, {"id": 3})");
    r.WriteRecords("GuideInfo", "");  // an empty table is fine
    LogCapture log;
    auto& cm = ConfigManager::Instance();
    cm.LoadAllConfig();
    EXPECT_TRUE(log.Has("config load finish"));

    std::vector<int32_t> order;
    for (const ShopInfo& s : cm.shopInfoDic())
        order.push_back(s.id);
    // Iteration follows the file, not the ids, which sorted would give 1, 3, 5.
    EXPECT_EQ(order, (std::vector<int32_t>{5, 1, 3}));
    // The index is an id, not a position: 5 is valid although there are only three records.
    EXPECT_EQ(cm.shopInfoDic()[5].price, 60);
    EXPECT_TRUE(cm.shopInfoDic().Contains(3));
    // For an absent id, Find returns null while at() throws.
    EXPECT_EQ(cm.shopInfoDic().Find(2), nullptr);
    EXPECT_THROW(cm.shopInfoDic().at(2), std::out_of_range);
    EXPECT_TRUE(cm.guideInfoDic().empty());
    for (size_t size : {cm.levelInfoDic().size(), cm.skinInfoDic().size(), cm.taskInfoDic().size(),
                       cm.boxInfoDic().size(), cm.propInfoDic().size(), cm.soundInfoDic().size(),
                       cm.lotteryInfoDic().size()})
        EXPECT_EQ(size, 1u);
}

TEST(ConfigManager, RepeatedIdStopsTheLoadAndLeavesLaterTablesUnset)
{
    engine::World world;
    TempResources r;
    WriteMinimalConfig(r);
    // The third record repeats the id of the first, so the message must name record 3 and id 1.
    r.WriteRecords("TaskInfo", R"({"id": 1}, {"id": 3}, {"id": 1})");
    LogCapture log;
    auto& cm = ConfigManager::Instance();
    const std::string e = ErrorOf([&] { cm.LoadAllConfig(); });
    EXPECT_NE(e.find("TaskInfo"), std::string::npos) << e;
    EXPECT_NE(e.find("record 3"), std::string::npos) << e;
    EXPECT_NE(e.find("id 1"), std::string::npos) << e;
    EXPECT_EQ(cm.levelInfoDic().size(), 1u);  // loaded before the bad table
    EXPECT_EQ(cm.skinInfoDic().size(), 1u);
    // The two good records before the repeat are not kept either: a table is stored whole or not
    // at all.
    EXPECT_TRUE(cm.taskInfoDic().empty());
    EXPECT_TRUE(cm.lotteryInfoDic().empty());
    EXPECT_FALSE(log.Has("config load finish"));
}

TEST(ConfigManager, MissingTableStopsTheLoadNamingIt)
{
    engine::World world;
    TempResources r;
    WriteMinimalConfig(r);
    // Removing one file after the full set is written leaves BoxInfo as the only possible cause of
    // the error.
    std::filesystem::remove(r.dir + "/Jsons/" + XlsxJsonStructureLoader::FileName("BoxInfo"));
    const std::string e = ErrorOf([] { ConfigManager::Instance().LoadAllConfig(); });
    EXPECT_EQ(e, XlsxJsonStructureLoader::ResourcePath("BoxInfo") + ": was not found");
    // TaskInfo is loaded before BoxInfo and stays available after the failure.
    EXPECT_EQ(ConfigManager::Instance().taskInfoDic().size(), 1u);
    EXPECT_TRUE(ConfigManager::Instance().boxInfoDic().empty());
}
