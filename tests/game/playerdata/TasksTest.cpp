#include "PlayerDataFixture.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/playerdata/TaskDataManager.h"

#include <gtest/gtest.h>

using testing_playerdata::StoreTest;

namespace {
// Type 1 tasks run 1, 3, 5 and type 2 tasks 2, 4, 6, so the next task on a line is not simply the
// next id. Position in award gives the prop: [0,0,2] means two of prop 3. Tasks without a positive
// entry pay their coins.
const char* kTasks = R"([
  {"id":1,"type":1,"target":100,"desc":"消除{0}个","award":[0,0,2],"coin":0},
  {"id":2,"type":2,"target":3,"desc":"通关{0}次","award":[0,0,0,0],"coin":50},
  {"id":3,"type":1,"target":20,"award":[1,0,0,0],"coin":0},
  {"id":4,"type":2,"target":5,"award":[],"coin":10},
  {"id":5,"type":1,"target":1000,"award":[0,0,0,1],"coin":0},
  {"id":6,"type":2,"target":5,"award":[],"coin":10}])";
} // namespace

class Tasks : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        LoadTables({{"TaskInfo", kTasks}});
    }
    PlayerDataManager& data() { return PlayerDataManager::Instance(); }
    PlayerTaskInfo& tasks() { return data().playerTaskInfo(); }
    // Has to run before the lines under test are loaded, since it changes only the stored text.
    void StoreLines(const std::string& one, const std::string& two)
    {
        store->SetString("PlayerTaskInfo1", one);
        store->SetString("PlayerTaskInfo2", two);
    }
};

TEST_F(Tasks, FreshInstallStartsBothLinesAndWritesThemWhileLoading)
{
    tasks().InitInfo();
    // The fields are type, progress and task id, in that order.
    EXPECT_EQ(*tasks().taskInfo1, (TaskUtil{1, 0, 1}));
    EXPECT_EQ(*tasks().taskInfo2, (TaskUtil{2, 0, 2}));
    EXPECT_EQ(store->GetString("PlayerTaskInfo1"), R"({"taskType":1,"progress":0,"taskId":1})");
    EXPECT_EQ(store->GetString("PlayerTaskInfo2"), R"({"taskType":2,"progress":0,"taskId":2})");
    EXPECT_EQ(tasks().taskInfo1->IconName(), "任务图标1");
}

TEST_F(Tasks, AWonLevelCountsTilesOnLineOneAndTheWinOnLineTwo)
{
    // False because 36 of 100 tiles and 1 of 3 wins both fall short.
    EXPECT_FALSE(tasks().OnSettlement(36));
    EXPECT_EQ(tasks().Line1().progress, 36);
    EXPECT_EQ(tasks().Line2().progress, 1);
    // Saved at once, in any member order on reading.
    EXPECT_EQ(store->GetString("PlayerTaskInfo1"), R"({"taskType":1,"progress":36,"taskId":1})");
    tasks().OnSettlement(36);
    EXPECT_TRUE(tasks().OnSettlement(36)); // line 2 reached 3 wins
}

TEST_F(Tasks, ClaimingPaysTheAwardKeepsTheSurplusAndMovesOn)
{
    struct Case {
        bool doubled;
        int propGain;
        int coinGain;
    } cases[] = {{false, 2, 50}, {true, 4, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doubled);
        StoreLines(R"({"taskType":1,"progress":130,"taskId":1})", R"({"taskId":2,"taskType":2,"progress":4})");
        // The first case's award is still there in the second, so gains are measured against
        // counts taken just before the claim.
        const int props = data().propInfo().GetPropNum(3);
        const int coins = data().coinInfo().CoinsNum();
        PlayerTaskInfo lines; // a fresh load of the stored lines
        ASSERT_TRUE(lines.CanGetTaskAward());
        lines.OnTaskFinish(c.doubled); // both lines are finishable: one claim finishes both
        EXPECT_EQ(data().propInfo().GetPropNum(3) - props, c.propGain);
        EXPECT_EQ(data().coinInfo().CoinsNum() - coins, c.coinGain);
        EXPECT_EQ(*lines.taskInfo1, (TaskUtil{1, 30, 3}));
        EXPECT_EQ(*lines.taskInfo2, (TaskUtil{2, 1, 4}));
        EXPECT_EQ(store->GetString("PlayerTaskInfo1"), R"({"taskType":1,"progress":30,"taskId":3})");
    }
}

TEST_F(Tasks, OneClaimFinishesAtMostOneTaskPerLine)
{
    StoreLines(R"({"taskType":1,"progress":125,"taskId":1})", R"({"taskType":2,"progress":0,"taskId":2})");
    tasks().OnTaskFinish(false);
    EXPECT_EQ(tasks().Line1(), (TaskUtil{1, 25, 3})); // 25 ≥ task 3's target 20, left for the next claim
    EXPECT_TRUE(tasks().CanGetTaskAward());
    tasks().OnTaskFinish(false);
    // 25 - 20 leaves 5, and the line moves from task 3 to task 5.
    EXPECT_EQ(tasks().Line1(), (TaskUtil{1, 5, 5}));
    EXPECT_EQ(data().propInfo().GetPropNum(1), 4);
}

TEST_F(Tasks, AwardIsTheFirstPositiveEntryElseCoins)
{
    int32_t prop = 0, amount = 0;
    TaskUtil{1, 0, 1}.GetAwardInfo(prop, amount);
    EXPECT_EQ(prop, 3);
    EXPECT_EQ(amount, 2);
    TaskUtil{2, 0, 4}.GetAwardInfo(prop, amount); // empty award list
    // A prop of -1 says that the amount is in coins.
    EXPECT_EQ(prop, -1);
    EXPECT_EQ(amount, 10);

    // Progress of 500 would pass the target of task 1 or 3, so only the missing row keeps this
    // from being claimable.
    TaskUtil missing{1, 500, 99};
    EXPECT_FALSE(missing.CanFinish()); // a task the table lacks is reported, never claimable
    EXPECT_GE(Logged("task 99 of line 1 is not in the task table"), 1);
}

// Shares of the target are compared, not raw counts: 46 tiles outnumber 2 wins, yet 46 % is less
// than 66 %. Both lines are judged with the level just won included.
TEST_F(Tasks, SettlementShowsTheLineNearerItsTarget)
{
    StoreLines(R"({"taskType":1,"progress":10,"taskId":1})", R"({"taskType":2,"progress":1,"taskId":2})");
    // Line 1: (36 + 10) / 100 = 46 %; line 2: (1 + 1) / 3 = 66 %.
    EXPECT_EQ(tasks().ChooseSettlemtTask(36).taskType, 2);
    // Line 1: (57 + 10) / 100 = 67 % ≥ 66 %.
    EXPECT_EQ(tasks().ChooseSettlemtTask(57).taskType, 1);
}

TEST_F(Tasks, TaskDataManagerCopiesTheTable)
{
    auto& manager = TaskDataManager::Instance();
    manager.InitTaskData();
    ASSERT_EQ(manager.TaskDatas().size(), 6u);
    // Entries are looked up by task id. The description keeps its {0} unfilled, and the award list
    // keeps its three entries without padding.
    const TaskData& one = manager.TaskDatas().at(1);
    EXPECT_EQ(one.target, 100);
    EXPECT_EQ(one.desc, "消除{0}个");
    EXPECT_EQ(one.award, (std::vector<int32_t>{0, 0, 2}));
    EXPECT_EQ(manager.BoxId(), 0);
}
