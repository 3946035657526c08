/*
 * Checks that player data reaches the store file as it is written and comes back in a later run,
 * and that damaged JSON text falls back to defaults without being lost. One test writes from a
 * forked child that kills itself, then reads the file in the parent; the other plants bad texts
 * and restarts for each. Both use Restart, which replaces the world and the store over the same
 * file while the tables written in SetUp stay in place.
 */
#include "PlayerDataFixture.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/DictionaryData.h"
#include "game/playerdata/ListData.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/playerdata/StarBoxInfo.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_playerdata::StoreTest;

namespace {
// The targets lie above what the tests add (36 of 100 for task 1, 1 of 3 for task 2), so no task
// completes and the raw progress can be compared.
const char* kTasks = R"([{"id":1,"target":100,"award":[0,0,2]},{"id":2,"target":3,"coin":50},
                        {"id":3,"target":200,"award":[1]},{"id":4,"target":5,"coin":10}])";
}

class Persistence : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        LoadTables({{"TaskInfo", kTasks}});
    }
    // A new run of the game over the same store file.
    void Restart()
    {
        // The world holds a raw pointer to the store, so it has to go before the store is
        // replaced.
        world.reset();
        // The new store opens before the assignment destroys the old one, so both have the file
        // open for a moment unless the caller reset the store first.
        store = std::make_unique<engine::KeyValueStore>((dir / "store.sqlite").string());
        ASSERT_TRUE(store->Ok());
        world = std::make_unique<engine::World>();
        world->SetStore(store.get());
        ConfigManager::Instance().LoadAllConfig();
    }
};

TEST_F(Persistence, ValuesWrittenSurviveTheProcessBeingKilled)
{
    store.reset(); // the child opens the file itself
    // Drops the pointer to the store just destroyed, before fork copies the world into the child.
    world->SetStore(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        engine::KeyValueStore s((dir / "store.sqlite").string());
        world->SetStore(&s);
        auto& data = PlayerDataManager::Instance();
        // Starting values plus these changes give what the parent expects: 100 - 58 = 42 coins, 3
        // + 4 = 7 of prop 2, and 2 stars because a score of 2 reaches two of the thresholds 1, 2,
        // 3.
        data.coinInfo().OnGetCoins(-58);
        data.propInfo().OnPropNumChange(2, 4);
        data.starBoxInfo().OnSettlement({1, 2, 3}, 2);
        data.backGroundInfo().OnUnlockBack(7);
        data.playerTaskInfo().OnSettlement(36);
        PlayerSettingComponent::SaveSetting(PlayerSettingEnum::SoundSwitch, false);
        ListData<std::string>("names").Add("kept");
        // This is 2^53 + 1, which a double cannot hold; a detour through floating point would
        // bring back ...992.
        DictionaryData<int32_t, int64_t>("big").Add(1, 9007199254740993LL);
        kill(getpid(), SIGKILL); // no destructors, no close
        // Reached only if the kill fails. The parent then sees a normal exit, and its WIFSIGNALED
        // check fails.
        _exit(1);
    }
    int status = 0;
    // The child must be gone before the parent opens the file, or the reads could run ahead of its
    // writes.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    Restart();
    auto& data = PlayerDataManager::Instance();
    EXPECT_EQ(data.coinInfo().CoinsNum(), 42);
    EXPECT_EQ(store->GetInt("Coins"), 42);
    EXPECT_EQ(data.propInfo().GetPropNum(2), 7);
    EXPECT_EQ(data.starBoxInfo().StarNum(), 2);
    EXPECT_EQ(data.backGroundInfo().GetUnlockBacks(), (std::vector<int32_t>{1, 7}));
    // Loads the two tasks that are dereferenced next. OnSettlement(36) added 36 to the first and 1
    // to the second.
    data.playerTaskInfo().InitInfo();
    EXPECT_EQ(*data.playerTaskInfo().taskInfo1, (TaskUtil{1, 36, 1}));
    EXPECT_EQ(*data.playerTaskInfo().taskInfo2, (TaskUtil{2, 1, 2}));
    EXPECT_FALSE(PlayerSettingComponent::ReadBool(PlayerSettingEnum::SoundSwitch));
    EXPECT_EQ(ListData<std::string>("names").Value(), std::vector<std::string>{"kept"});
    EXPECT_EQ((DictionaryData<int32_t, int64_t>("big").Get(1)), 9007199254740993LL);
}

// Each JSON-valued entry, fed malformed and wrongly typed text: reported with its key, read as
// its default, the text kept until the game writes a new value, and no crash.
TEST_F(Persistence, UnreadableJsonEntriesReadAsDefaultsUntilTheGameWritesThem)
{
    const std::vector<std::string> bad = {
        "{\"taskType\":1,", // cut short
        "\xff\xfe garbage", // not text at all
        R"({"taskType":"1","progress":0,"taskId":1})",
        R"({"taskType":1,"progress":2.5,"taskId":1})",
        R"({"taskType":1,"progress":0})",
        R"([1,2,3])",
        R"(["1"])",
        R"([1,null])",
        "true",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        store->SetString("PlayerTaskInfo1", text);
        store->SetString("PlayerTaskInfo2", text);
        store->SetString("UnLockBackGrounds", text);
        // A new world makes the entries load again from the store. The log is cleared after it, so
        // the counts below belong to this text alone.
        Restart();
        lines.clear();
        auto& data = PlayerDataManager::Instance();

        PlayerTaskInfo& tasks = data.playerTaskInfo();
        tasks.InitInfo();
        EXPECT_EQ(*tasks.taskInfo1, (TaskUtil{1, 0, 1}));
        EXPECT_EQ(*tasks.taskInfo2, (TaskUtil{2, 0, 2}));
        EXPECT_EQ(Logged("setting PlayerTaskInfo1 holds unreadable JSON"), 1);
        EXPECT_EQ(Logged("setting PlayerTaskInfo2 holds unreadable JSON"), 1);
        EXPECT_EQ(store->GetString("PlayerTaskInfo1"), text); // loading did not overwrite it

        // [1,2,3] is a valid background list; every other text is not.
        const bool validList = text == "[1,2,3]";
        EXPECT_EQ(data.backGroundInfo().GetUnlockBacks(),
                  validList ? (std::vector<int32_t>{1, 2, 3}) : std::vector<int32_t>{1});
        EXPECT_EQ(Logged("setting UnLockBackGrounds holds unreadable JSON"), validList ? 0 : 1);
        EXPECT_EQ(store->GetString("UnLockBackGrounds"), text);
    }

    // The game's next writes replace the bad text with its own.
    auto& data = PlayerDataManager::Instance();
    // The last bad text, "true", is still in all three entries. Progress therefore starts from 0
    // and the background list from its default [1].
    data.playerTaskInfo().OnSettlement(5);
    data.backGroundInfo().OnUnlockBack(4);
    EXPECT_EQ(store->GetString("PlayerTaskInfo1"), R"({"taskType":1,"progress":5,"taskId":1})");
    EXPECT_EQ(store->GetString("PlayerTaskInfo2"), R"({"taskType":2,"progress":1,"taskId":2})");
    EXPECT_EQ(store->GetString("UnLockBackGrounds"), "[1,4]");
}
