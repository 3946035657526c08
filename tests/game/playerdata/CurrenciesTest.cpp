/*
 * Runs the coin, prop, cash, level and energy rules of the player data against a real store in a
 * temporary folder and a clock the tests move by hand. The first fixture loads small prop, shop
 * and text tables and puts the player on level 3; the second feeds energy values into UserInfo as
 * a login would. Tests call the info objects and then look at the store, the captured log, the
 * recorded views and the broadcasts. Balances are often seeded by writing to the store directly,
 * which works because the info objects read them from there.
 */
#include "PlayerDataFixture.h"
#include "game/level/ControlManager.h"
#include "game/level/GameManager.h"
#include "game/net/HttpInfo.h"
#include "game/playerdata/CashInfo.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/FreaquencyInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/TimeHelper.h"

#include <gtest/gtest.h>

using testing_playerdata::EventCounter;
using testing_playerdata::StoreTest;

namespace {
// Prop 2 is the one the fixture's level 3 does not reach; the others unlock at level 1.
const char* kProps = R"([
  {"id":1,"type":3,"unLockLevel":1},
  {"id":2,"type":1,"unLockLevel":5},
  {"id":3,"type":0,"unLockLevel":1},
  {"id":4,"type":2,"unLockLevel":1}])";
// The item id (7) differs from the prop it grants (4): BuyProp takes the first, and the count of
// the second changes.
const char* kShop = R"([{"id":7,"propId":4,"price":200}])";
const char* kTexts = R"([{"Key":"金币不足!","English":"Not enough coins!"},{"Key":"购买成功！","English":"Bought!"},
                        {"Key":"$","English":"$"}])";
} // namespace

class Currencies : public StoreTest {
protected:
    void SetUp() override
    {
        // Must run first: it creates the folder LoadTables writes into, and its UserInfo::Reset
        // would undo a CurLevel set earlier.
        StoreTest::SetUp();
        LoadTables({{"PropInfo", kProps}, {"ShopInfo", kShop}, {"LanguageInfo", kTexts}});
        UserInfo::CurLevel = 3;
    }
    PlayerDataManager& data() { return PlayerDataManager::Instance(); }
    PlayerPropInfo& props() { return data().propInfo(); }
};

TEST_F(Currencies, FreshInstallHasTheStartingBalances)
{
    EXPECT_EQ(data().coinInfo().CoinsNum(), 100);
    for (int id = 1; id <= 4; ++id) {
        EXPECT_EQ(props().GetPropNum(id), 3) << id;
        EXPECT_EQ(props().FreeGetCount(id), 5) << id;
    }
    // The 100 coins are a default supplied on reading; reading it must not write it.
    EXPECT_EQ(store->HasKey("Coins"), false);
}

TEST_F(Currencies, CoinsNeverGoBelowZeroAndEveryChangeIsAnnounced)
{
    EventCounter events({"MoneyUpdate"});
    data().coinInfo().OnGetCoins(20);
    EXPECT_EQ(data().coinInfo().CoinsNum(), 120);
    // 120 - 500 would be -380; the balance stops at 0, and the cut change is still broadcast.
    data().coinInfo().OnGetCoins(-500);
    EXPECT_EQ(data().coinInfo().CoinsNum(), 0);
    EXPECT_EQ(store->GetInt("Coins", -1), 0);
    EXPECT_EQ(events["MoneyUpdate"], 2);
    // The balance is 0 here, so the largest 32-bit value fits exactly and the next 5 would
    // overflow.
    data().coinInfo().OnGetCoins(2147483647);
    data().coinInfo().OnGetCoins(5); // saturates instead of wrapping negative
    EXPECT_EQ(data().coinInfo().CoinsNum(), 2147483647);
}

TEST_F(Currencies, PropCountsClampAndAreKeptInStepWithTheStore)
{
    EventCounter events({"PropStageInfo"});
    // 3 - 10 is cut to 0, not kept as a debt: adding 4 afterwards gives 4, not -3.
    props().OnPropNumChange(2, -10);
    EXPECT_EQ(props().GetPropNum(2), 0);
    EXPECT_EQ(store->GetInt("Prop2", -1), 0);
    props().OnPropNumChange(2, 4);
    EXPECT_EQ(store->GetInt("Prop2", -1), 4);
    EXPECT_EQ(events["PropStageInfo"], 2);
}

TEST_F(Currencies, BuyingNeedsThePriceInCoins)
{
    // One coin short of the price of 200, so neither coins nor props may move.
    store->SetInt("Coins", 199);
    props().BuyProp(7);
    EXPECT_EQ(data().coinInfo().CoinsNum(), 199);
    EXPECT_EQ(props().GetPropNum(4), 3);
    // A refusal and a purchase both open the tip view, so its count reaches 2 after the successful
    // purchase.
    EXPECT_EQ(views.Count("TipUI_UIView"), 1);

    // Exactly the price is enough and leaves 0.
    store->SetInt("Coins", 200);
    props().BuyProp(7);
    EXPECT_EQ(data().coinInfo().CoinsNum(), 0);
    EXPECT_EQ(props().GetPropNum(4), 4);
    EXPECT_EQ(views.Count("TipUI_UIView"), 2);

    props().BuyProp(99); // not in the shop: reported, nothing changes
    EXPECT_EQ(Logged("shop item 99"), 1);
    EXPECT_EQ(props().GetPropNum(4), 4);
}

TEST_F(Currencies, FreeClaimsRunOutAndComeBackWithTheNextDay)
{
    world->clock().SetUtcNowMs(1'766'000'000'000);
    // Seven tries against an allowance of five.
    for (int i = 0; i < 7; ++i)
        props().GetFreeProp(2);
    EXPECT_EQ(props().FreeGetCount(2), 0);
    EXPECT_EQ(props().GetPropNum(2), 8); // 3 + 5 claims; the last two changed nothing

    TimeHelper::Instance().StartCheckDay(); // first run: day 0 is stored, so this is a new day
    EXPECT_EQ(props().FreeGetCount(2), 5);
    EXPECT_EQ(Logged("oncross day"), 1);

    props().GetFreeProp(2);
    // Gives the running day check time to act within the same day; a wrong reset would bring the
    // count from 4 back to 5.
    world->StepSeconds(3);
    EXPECT_EQ(props().FreeGetCount(2), 4); // same day: nothing reset
    // 36 hours is longer than a day, so the date changes whatever the time of day was.
    world->clock().SetUtcNowMs(world->clock().UtcNowMs() + 36 * 3600 * 1000LL);
    world->StepSeconds(1.1);
    EXPECT_EQ(props().FreeGetCount(2), 5);
    EXPECT_EQ(Logged("oncross day"), 2);
}

TEST_F(Currencies, UsingAPropQueuesItsInstructionOrOffersOne)
{
    // A successful use costs one prop (3 to 2) and queues one instruction.
    props().OnUseProp(1);
    EXPECT_EQ(props().GetPropNum(1), 2);
    EXPECT_EQ(ControlManager::Instance().QueuedInstructs(), 1u);

    GameManager::Instance().IsOver = true; // the level has ended: props do nothing
    props().OnUseProp(1);
    EXPECT_EQ(props().GetPropNum(1), 2);
    EXPECT_EQ(ControlManager::Instance().QueuedInstructs(), 1u);
    // Must be put back, or the uses below would be ignored for this reason and not for the one
    // under test.
    GameManager::Instance().IsOver = false;

    props().OnUseProp(2); // unlocks at level 5, the player is on 3
    EXPECT_FALSE(props().PropIsUnLock(2));
    EXPECT_EQ(props().GetPropNum(2), 3);
    // Reaching the unlock level is enough; it need not be passed.
    UserInfo::CurLevel = 5;
    EXPECT_TRUE(props().PropIsUnLock(2));

    // Empties prop 3, so the next use has nothing to spend and opens the offer without queuing an
    // instruction.
    props().OnPropNumChange(3, -3);
    props().OnUseProp(3);
    EXPECT_EQ(ControlManager::Instance().QueuedInstructs(), 1u);
    EXPECT_EQ(views.Count("GetPropUI_UIView"), 1);
    props().CheckShowGetUI(3);
    props().CheckShowGetUI(4); // owns some: no offer
    EXPECT_EQ(views.Count("GetPropUI_UIView"), 2);
}

TEST_F(Currencies, CashThresholdAndTheNextReward)
{
    CashInfo& cash = data().cashInfo();
    // Usd counts hundredths: 2000 prints as 20 and 105 as 1.05. The cash-out limit of 2000 is
    // inclusive.
    UserInfo::Usd = 1999;
    EXPECT_FALSE(cash.CanCashBack());
    UserInfo::Usd = 2000;
    EXPECT_TRUE(cash.CanCashBack());
    EXPECT_EQ(cash.GetCashNum(), "20");
    UserInfo::Usd = 105;
    EXPECT_EQ(cash.GetCashNum(), "1.05");

    // The record describes the award of level 8 alone, so level 7 gets "0". For level 8, 15 × 7 =
    // 105 hundredths.
    UserInfo::passRewardInfo.Next = 8;
    UserInfo::passRewardInfo.Amount = 15;
    UserInfo::passRewardInfo.Multiple = 7;
    EXPECT_EQ(cash.NextAwardId(), 8);
    EXPECT_FALSE(cash.CanGetReward(7));
    EXPECT_EQ(cash.MissionAward(7), "0");
    EXPECT_EQ(cash.MissionAward(8), "1.05"); // Amount × Multiple
}

TEST_F(Currencies, LevelPlayerTypeAndTheRatingPromptShownOnce)
{
    UserInfo::CurLevel = 12;
    EXPECT_EQ(data().GetPlayerLevel(), 12);
    data().OnLevelUp();
    // 12 + 1: the stored level follows UserInfo::CurLevel.
    EXPECT_EQ(store->GetInt("LevelId"), 13);
    UserInfo::N1 = 0;
    EXPECT_TRUE(data().PlayerType());
    UserInfo::N1 = 2;
    EXPECT_FALSE(data().PlayerType());

    data().CheckForScoreGame();
    // The first call stored "false" under ScoreGame, which keeps this one from opening the view
    // again.
    data().CheckForScoreGame();
    EXPECT_EQ(store->GetString("ScoreGame"), "false");
    EXPECT_EQ(views.Count("StarUI_UIView"), 1);
}

class Energy : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        world->clock().SetUtcNowMs(1'766'000'000'000);
        // This time is 100 s ahead of the clock set above, so the countdowns below have to hold
        // although the two disagree.
        UserInfo::SetTs(1'766'000'100'000);
    }
    FreaquencyInfo& energy() { return PlayerDataManager::Instance().freaquencyInfo(); }
    // A login answer: the account's energy values, then the refill's reference time.
    void Login(int strength, int max, double left, int64_t period)
    {
        UserInfo::Strength = strength;
        UserInfo::MaxStrength = max;
        UserInfo::LeftRecoverStrengthMilliseconds = left;
        UserInfo::RecoverStrengthMilliseconds = period;
        // Comes last, because the countdown starts from this call with the values just set. Times
        // are in milliseconds.
        energy().SyncGetTime();
    }
};

TEST_F(Energy, AnAccountCopyFromTheServerRestartsTheCountdown)
{
    Login(4, 5, 60000, 60000);
    world->StepSeconds(10);
    EXPECT_NEAR(energy().GetLeftTime(), 50000, 50);
    HttpInfo::LoginInfo info;
    info.Strength = 3;
    info.Strength_ = 5;
    info.Milliseconds = 20000;
    info.Milliseconds_ = 60000;
    // The copy restarts the countdown without a SyncGetTime call: the 10 s already gone are not
    // taken off the new 20000.
    UserInfo::CopyAccountState(info);
    EXPECT_EQ(energy().GetPlayerFrequency(), 3);
    EXPECT_NEAR(energy().GetLeftTime(), 20000, 50);
}

TEST_F(Energy, APointFallsDueAndTheRefillStopsAtTheCap)
{
    LoadTables({{"LanguageInfo", R"([{"Key":"Max","English":"Full"}])"}});
    Login(4, 5, 1000, 60000);
    world->StepSeconds(0.5);
    EXPECT_EQ(energy().GetPlayerFrequency(), 4);
    EXPECT_NEAR(energy().GetLeftTime(), 500, 20);
    // Half a second is left, and the text drops the fraction.
    EXPECT_EQ(energy().TimerText(), "00:00");
    // 1.1 s in total passes the point due at 1 s. Energy goes from 4 to the cap of 5, which clears
    // the left time and switches the text to the "Max" entry.
    world->StepSeconds(0.6);
    EXPECT_EQ(energy().GetPlayerFrequency(), 5);
    EXPECT_TRUE(energy().FrequencyIsFull());
    EXPECT_EQ(UserInfo::LeftRecoverStrengthMilliseconds, 0);
    EXPECT_EQ(energy().GetLeftTime(), 0);
    EXPECT_EQ(energy().TimerText(), "Full");
    // Two whole periods add nothing above the cap.
    world->StepSeconds(120);
    EXPECT_EQ(energy().GetPlayerFrequency(), 5);
}

TEST_F(Energy, EachLaterPointTakesAWholePeriod)
{
    // With 1 s left and a 2 s period, points fall due at 1, 3 and 5 s.
    Login(1, 4, 1000, 2000);
    world->StepSeconds(1.05);
    EXPECT_EQ(energy().GetPlayerFrequency(), 2);
    EXPECT_EQ(energy().TimerText(), "00:01"); // 1.95 s left, whole seconds
    world->StepSeconds(1.8);                  // 2.85 s: the second point is due at 3 s
    EXPECT_EQ(energy().GetPlayerFrequency(), 2);
    world->StepSeconds(0.2);
    EXPECT_EQ(energy().GetPlayerFrequency(), 3);
    // 5.05 s in total: the third point reaches the cap of 4 and ends the countdown.
    world->StepSeconds(2.0);
    EXPECT_EQ(energy().GetPlayerFrequency(), 4);
    EXPECT_EQ(UserInfo::LeftRecoverStrengthMilliseconds, 0);
}

TEST_F(Energy, ALaterServerAnswerIsCountedFromItsArrival)
{
    Login(2, 5, 0, 2000);
    // A left time of 0 means no point is pending, so 100 s at a 2 s period add nothing.
    world->StepSeconds(100);
    // The server answers a spend: energy 2, the next point in 3 s.
    UserInfo::LeftRecoverStrengthMilliseconds = 3000;
    // The 3 s run from the moment the value changed. Counted from the login they would be long
    // past, and the point would arrive at once.
    world->StepSeconds(2.9);
    EXPECT_EQ(energy().GetPlayerFrequency(), 2);
    world->StepSeconds(0.2);
    EXPECT_EQ(energy().GetPlayerFrequency(), 3);
}

TEST_F(Energy, StartingWithNoEnergyOpensTheEnergyScreenInstead)
{
    Login(0, 5, 0, 1000);
    bool ran = false;
    // With no energy the action is dropped, not kept for later.
    energy().UseFrequencyToDo([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(views.Count("GetFrequencyUI_UIView"), 1);
    EXPECT_EQ(Logged("frequency not enough "), 1);

    UserInfo::Strength = 1;
    energy().UseFrequencyToDo([&] { ran = true; });
    EXPECT_EQ(views.Count("GetFrequencyUI_UIView"), 1); // goes to the server instead
    EXPECT_EQ(views.Count("WaitUI_UIView"), 1);         // the energy spend waits behind the wait view
}
