// The game's own tables, as built into the resource folder beside the tests: they load, every
// level is one the board generator accepts, and the tables fit the rules that read them.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <set>

#include "engine/World.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelLimits.h"
#include "game/config/XlsxJsonStructure.h"
#include "game/localisation/LanguageData.h"
#include "tests/game/config/TableFixture.h"

using namespace XlsxInfo;

namespace {

class GameTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("VOSSIK_RESOURCES");  // the built resources beside the test binary
        LogCapture log;
        ConfigManager::Instance().LoadAllConfig();
        ASSERT_TRUE(log.Has("config load finish"));
        LanguageData::Reload();
    }
    const ConfigManager& cm() { return ConfigManager::Instance(); }
    bool HasKey(const std::string& k) { return LanguageData::LanguageInfoDic().count(k) != 0; }

    engine::World world;
};

// Largest board: 10 rows x 6 columns keeps a cell of 120 design units (a fingertip) in the
// stage's 900 x 1200 board area: min(900 / (6 + 1.2), 1200 / 10) = 120.
constexpr int kMaxRows = 10;
constexpr int kMaxColumns = 6;

}  // namespace

TEST_F(GameTables, EveryLevelIsWithinTheBoardLimits)
{
    ASSERT_GE(cm().levelInfoDic().size(), 60u);
    int expectedId = 1;
    for (const LevelInfo& l : cm().levelInfoDic()) {
        SCOPED_TRACE("level " + std::to_string(l.id));
        EXPECT_EQ(l.id, expectedId++);  // levels are numbered without gaps
        EXPECT_EQ(levellimits::Check(l), "");
        EXPECT_LE(l.row, kMaxRows);
        EXPECT_LE(l.column, kMaxColumns);
        EXPECT_GT(l.time, 0);
        ASSERT_EQ(l.star.size(), 3u);
        EXPECT_TRUE(l.star[0] > 0 && l.star[0] < l.star[1] && l.star[1] < l.star[2]);
        EXPECT_TRUE(cm().skinInfoDic().Contains(l.skin));
        EXPECT_TRUE(l.theme >= 0 && l.theme <= 20);
        if (l.boom) {
            EXPECT_TRUE(l.boomTime > 0 && l.boomTime < l.time);
        }
        EXPECT_GT(l.reviveTime, 0);
        for (const std::string& s : l.step)
            EXPECT_NE(s.find('_'), std::string::npos) << s;
        // Every level sets the direction after its schedule, so none inherits the last level's.
        ASSERT_FALSE(l.step.empty());
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(l.step.back()[0]))) << l.step.back();
    }
}

TEST_F(GameTables, TheTutorialAndTheSpecialTilesComeWhereTheGuidesExpectThem)
{
    const LevelInfo& one = cm().levelInfoDic()[1];
    EXPECT_EQ(one.row, 5);
    EXPECT_EQ(one.column, 5);
    EXPECT_EQ(one.map.size(), 18u);
    EXPECT_EQ(one.step.front(), "3_C");  // no tile moves during the three guided links
    // The guided pairs (1,2), (3,4), (5,6), (7,8), (9,10) each share a value of their own.
    for (int32_t c : one.typeNum)
        EXPECT_EQ(c, 1);
    int firstBoom = 0, firstHammer = 0, firstShift = 0;
    std::set<int32_t> themes, skins;
    for (const LevelInfo& l : cm().levelInfoDic()) {
        if (l.boom && !firstBoom)
            firstBoom = l.id;
        if (l.hammer && !firstHammer)
            firstHammer = l.id;
        if (l.step != std::vector<std::string>{"x_C"} && l.id > 1 && !firstShift)
            firstShift = l.id;
        if (l.theme > 0) {
            EXPECT_TRUE(themes.insert(l.theme).second) << "theme " << l.theme << " twice";
        }
        skins.insert(l.skin);
    }
    EXPECT_EQ(firstBoom, 4);
    EXPECT_EQ(firstHammer, 6);
    EXPECT_GT(firstShift, 6);
    EXPECT_EQ(themes.size(), 19u);  // backgrounds 2..20; 1 is everyone's from the start
    EXPECT_EQ(skins.size(), cm().skinInfoDic().size());
}

TEST_F(GameTables, LevelsGrowHarder)
{
    // Compare the first and the last ten levels after the tutorial: more tiles, more kinds,
    // shift schedules that change direction more often. (The clock's pressure is the level
    // lab's to judge: Lab.ValidateShippedTable.)
    auto stats = [&](int from, int to) {
        double tiles = 0, kinds = 0, entries = 0;
        for (int id = from; id <= to; ++id) {
            const LevelInfo& l = cm().levelInfoDic()[id];
            tiles += l.map.size();
            kinds += l.typeNum.size();
            entries += l.step.size();
        }
        return std::array<double, 3>{tiles, kinds, entries};
    };
    const int last = static_cast<int>(cm().levelInfoDic().size());
    auto early = stats(2, 11), late = stats(last - 9, last);
    EXPECT_LT(early[0], late[0]);
    EXPECT_LT(early[1], late[1]);
    EXPECT_LT(early[2], late[2]);
}

TEST_F(GameTables, PropsShopAndRewardsFitTheirReaders)
{
    struct Expect {
        int id, type, unlock;
    };
    // type: InstructEnum (ChangeSkin 3, CleanBoom 1, Rearrange 0, HintLink 2); unlocked as the
    // tutorial introduces them: hint at 2, shuffle at 3, bomb clear at 4, skin change at 5.
    for (Expect e : {Expect{1, 3, 5}, Expect{2, 1, 4}, Expect{3, 0, 3}, Expect{4, 2, 2}}) {
        const PropInfo& p = cm().propInfoDic()[e.id];
        EXPECT_EQ(p.type, e.type);
        EXPECT_EQ(p.unLockLevel, e.unlock);
        EXPECT_FALSE(p.icon.empty());
        EXPECT_TRUE(HasKey(p.desc)) << p.desc;
    }
    EXPECT_EQ(cm().propInfoDic().size(), 4u);

    std::set<int32_t> sold;
    for (const ShopInfo& s : cm().shopInfoDic()) {
        EXPECT_GT(s.price, 0);
        sold.insert(s.propId);
    }
    EXPECT_EQ(sold, (std::set<int32_t>{1, 2, 3, 4}));

    EXPECT_GE(cm().boxInfoDic().size(), 50u);
    for (const BoxInfo& b : cm().boxInfoDic()) {
        bool gives = b.coin > 0;
        for (size_t i = 0; i + 1 < b.award.size(); i += 2) {
            EXPECT_TRUE(cm().propInfoDic().Contains(b.award[i])) << "box " << b.id;
            gives = gives || b.award[i + 1] > 0;
        }
        EXPECT_TRUE(gives) << "box " << b.id << " is empty";
    }

    std::set<int32_t> slots;
    for (const LotteryInfo& s : cm().lotteryInfoDic()) {
        slots.insert(s.id);
        EXPECT_TRUE(s.cash > 0 || s.strength > 0) << "slot " << s.id;
    }
    EXPECT_EQ(slots, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    std::set<int32_t> sounds;
    for (const SoundInfo& s : cm().soundInfoDic()) {
        sounds.insert(s.id);
        EXPECT_FALSE(s.filePath.empty());
    }
    EXPECT_EQ(sounds.size(), 12u);
    EXPECT_EQ(*sounds.begin(), 1);
    EXPECT_EQ(*sounds.rbegin(), 12);
}

TEST_F(GameTables, BothTaskLinesRunFarAheadWithClaimableAwards)
{
    int line1 = 0, line2 = 0;
    for (const TaskInfo& t : cm().taskInfoDic()) {
        SCOPED_TRACE("task " + std::to_string(t.id));
        (t.id % 2 ? line1 : line2)++;
        EXPECT_EQ(t.type, t.id % 2 ? 1 : 2);
        EXPECT_GT(t.target, 0);
        EXPECT_TRUE(HasKey(t.desc)) << t.desc;
        // The first positive entry is the award; without one the coins are.
        auto first = std::find_if(t.award.begin(), t.award.end(), [](int32_t a) { return a > 0; });
        if (first == t.award.end()) {
            EXPECT_GT(t.coin, 0);
        } else {
            EXPECT_LE(first - t.award.begin() + 1, 4);
        }
        // A finished task moves its line to id + 2, which must exist but for the last ones.
        if (t.id + 2 <= static_cast<int32_t>(cm().taskInfoDic().size())) {
            EXPECT_TRUE(cm().taskInfoDic().Contains(t.id + 2));
        }
    }
    EXPECT_GE(line1, 100);
    EXPECT_GE(line2, 100);
}

TEST_F(GameTables, GuidePagesAndNotificationsUseKnownKeys)
{
    EXPECT_GE(cm().guideInfoDic().size(), 5u);
    for (const GuideInfo& g : cm().guideInfoDic()) {
        EXPECT_TRUE(HasKey(g.desc)) << g.desc;
        EXPECT_FALSE(g.icon.empty());
    }
    auto notes = XlsxJsonStructureLoader::Load<Notification>();
    EXPECT_GE(notes.size(), 3u);
    std::set<int32_t> ids;
    for (const Notification& n : notes) {
        EXPECT_TRUE(ids.insert(n.Id).second);
        EXPECT_TRUE(HasKey(n.TitleKey)) << n.TitleKey;
        EXPECT_TRUE(HasKey(n.ContentKey)) << n.ContentKey;
        EXPECT_TRUE(n.Hour >= 0 && n.Hour < 24 && n.Minute >= 0 && n.Minute < 60);
    }
}
