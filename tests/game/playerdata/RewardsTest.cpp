/*
 * Checks what finished levels pay out: stars that open boxes, the piggy bank, the lottery record
 * and the backgrounds. Stars are added by OnSettlement, BoxToOpen names the box they reach, and
 * OnGetBox pays it into the coin and prop balances, which start at 100 coins and 3 of each prop.
 * Most tests seed a count in the store, make one call and compare the new balances.
 */
#include "PlayerDataFixture.h"
#include "game/level/GameManager.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PigBankInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerLotteryInfo.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/StarBoxInfo.h"

#include <gtest/gtest.h>

using testing_playerdata::EventCounter;
using testing_playerdata::StoreTest;

namespace {
// Box 1: two of prop 1 and one of prop 3 (the trailing 4 is half a pair); box 2: prop 2 and coins.
const char* kBoxes = R"([
  {"id":1,"award":[1,2,3,1,4],"coin":0},
  {"id":2,"award":[2,1],"coin":50},
  {"id":3,"award":[4,1,4,2],"coin":0}])";
// The same three scores as the star list of level 4 in the fixture, so both forms of OnSettlement
// can be compared.
const std::vector<int32_t> kThresholds{10, 20, 30};
} // namespace

class Rewards : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        LoadTables({{"BoxInfo", kBoxes}, {"LevelInfo", R"([{"id":4,"star":[10,20,30]}])"}});
    }
    PlayerDataManager& data() { return PlayerDataManager::Instance(); }
    StarBoxInfo& boxes() { return data().starBoxInfo(); }
};

TEST_F(Rewards, StarsTurnIntoBoxesAtTwentyEach)
{
    store->SetInt("Stars", 19);
    EXPECT_FALSE(boxes().CanGetBox());
    // 25 reaches 10 and 20 but not 30, so two stars are added: 19 + 2 = 21.
    EXPECT_TRUE(boxes().OnSettlement(kThresholds, 25)); // reaches two thresholds
    EXPECT_EQ(boxes().StarNum(), 21);
    EXPECT_TRUE(boxes().CanGetBox());
    ASSERT_EQ(boxes().BoxToOpen(), 1);
    boxes().OnGetBox(1);
    EXPECT_EQ(boxes().GetBoxId(), 1);
    // Opening a box does not spend stars. The total stays 21, and the number shown is what lies
    // above the opened box: 21 - 20 = 1.
    EXPECT_EQ(boxes().StarShowNum(), 1);
    EXPECT_FALSE(boxes().CanGetBox());
    EXPECT_EQ(data().propInfo().GetPropNum(1), 5);
    EXPECT_EQ(data().propInfo().GetPropNum(3), 4);
    EXPECT_EQ(data().propInfo().GetPropNum(4), 3); // the half pair pays nothing

    EXPECT_FALSE(boxes().OnSettlement(kThresholds, 9)); // no threshold reached
    EXPECT_EQ(boxes().StarNum(), 21);

    GameManager::Instance().LevelId = 4; // the level just won, from its record
    // A score equal to the threshold counts, so 30 earns all three stars: 21 + 3 = 24.
    GameManager::Instance().Score = 30;
    boxes().OnSettlement();
    EXPECT_EQ(boxes().StarNum(), 24);
}

TEST_F(Rewards, OpeningSkipsToTheHighestBoxReached)
{
    // 45 / 20 gives box 2. Box 1 is passed over and its props are not paid.
    store->SetInt("Stars", 45);
    ASSERT_EQ(boxes().BoxToOpen(), 2);
    boxes().OnGetBox(boxes().BoxToOpen());
    EXPECT_EQ(boxes().GetBoxId(), 2);
    EXPECT_FALSE(boxes().CanGetBox());
    EXPECT_EQ(data().coinInfo().CoinsNum(), 150);
    EXPECT_EQ(data().propInfo().GetPropNum(2), 4);
    boxes().OnGetBox(2); // the advert option opens the same box a second time
    // The repeated id pays in full again: 150 + 50 coins and one more of prop 2.
    EXPECT_EQ(data().coinInfo().CoinsNum(), 200);
    EXPECT_EQ(data().propInfo().GetPropNum(2), 5);
}

TEST_F(Rewards, ABoxNotInTheTableOrNamingAPropTwiceIsReported)
{
    boxes().OnGetBox(9);
    EXPECT_EQ(Logged("box 9 is not in the box table"), 1);
    // An unknown box must not be recorded as the last one opened.
    EXPECT_FALSE(store->HasKey("BoxId"));
    boxes().OnGetBox(3);
    EXPECT_EQ(Logged("names prop 4 twice"), 1);
    // The duplicate is reported, yet both pairs are paid: 3 + 1 + 2 = 6.
    EXPECT_EQ(data().propInfo().GetPropNum(4), 6);
}

TEST_F(Rewards, PiggyBankFillsToItsCapAndOpensForThreeKeys)
{
    PigBankInfo& bank = data().pigBankData();
    EXPECT_EQ(bank.GetContainsCoinsNum(), 0);
    // One settlement adds 100, which brings the bank to the 1000 at which the page is shown.
    store->SetInt("PigBankCoinNum", 900);
    EXPECT_FALSE(bank.OnSettleMent());
    EXPECT_TRUE(bank.CheckForShowPage()); // 1000
    // 1450 + 100 would be 1550; the cap cuts it to 1500.
    store->SetInt("PigBankCoinNum", 1450);
    bank.OnSettleMent();
    EXPECT_EQ(bank.GetContainsCoinsNum(), 1500);
    bank.OnSettleMent();
    EXPECT_EQ(bank.GetContainsCoinsNum(), 1500);

    EventCounter events({"MoneyUpdate"});
    store->SetInt("PigBankCoinNum", 1200);
    for (int i = 0; i < 4; ++i)
        bank.OnGetKey();
    // Opening takes three of the four keys and moves all 1200 coins to the balance (100 + 1200 =
    // 1300) with a single broadcast.
    bank.OnOpenPigBank();
    EXPECT_EQ(bank.GetKeysNum(), 1);
    EXPECT_EQ(bank.GetContainsCoinsNum(), 0);
    EXPECT_EQ(data().coinInfo().CoinsNum(), 1300);
    EXPECT_EQ(events["MoneyUpdate"], 1);
    bank.OnOpenPigBank(); // one key left: the key count does not go negative
    EXPECT_EQ(bank.GetKeysNum(), 0);
}

TEST_F(Rewards, LotteryFollowsTheServersWheelRecord)
{
    PlayerLotteryInfo& lottery = data().lotteryInfo();
    // Before a wheel record is set, the remaining count and the index read as 0.
    EXPECT_EQ(lottery.GetLeftCount(), 0);
    EXPECT_EQ(lottery.GetCurAwardIdx(), 0);
    EXPECT_EQ(lottery.GetMaxCount(), 10);
    UserInfo::WheelRewardInfo wheel;
    wheel.This = 7;
    wheel.Index = 5;
    UserInfo::wheelRewardInfo = wheel;
    EXPECT_EQ(lottery.GetLeftCount(), 7);
    EXPECT_EQ(lottery.GetCurAwardIdx(), 5);
}

TEST_F(Rewards, BackgroundsUnlockOnceAndChangeOnlyToAnotherOne)
{
    BackGroundInfo& backs = data().backGroundInfo();
    EventCounter events({"OnThemeChange"});
    EXPECT_EQ(backs.CurBackGround(), 1);
    EXPECT_EQ(backs.GetUnlockBacks(), std::vector<int32_t>{1});

    backs.OnUnlockBack(1); // already unlocked: announced, nothing stored or opened
    EXPECT_EQ(events["OnThemeChange"], 1);
    EXPECT_FALSE(store->HasKey("UnLockBackGrounds"));
    EXPECT_EQ(views.Count("GetThemeUI_UIView"), 0);

    backs.OnUnlockBack(6);
    // The default [1] had not been stored until now, so the first real unlock writes it together
    // with the new id.
    EXPECT_EQ(store->GetString("UnLockBackGrounds"), "[1,6]");
    EXPECT_EQ(views.Count("GetThemeUI_UIView"), 1);
    EXPECT_EQ(events["OnThemeChange"], 2);
    EXPECT_TRUE(backs.IsUnlocked(6));

    // Unlocking 6 did not select it; background 1 is still in use, which is why this call has no
    // effect.
    backs.OnChangeBack(1); // the one in use: nothing
    EXPECT_EQ(events["OnThemeChange"], 2);
    backs.OnChangeBack(6);
    EXPECT_EQ(store->GetInt("GameBackground"), 6);
    EXPECT_EQ(events["OnThemeChange"], 3);
}
