// The facade through which screens and the running level reach the player's progress: the
// level, coins, cash, props, energy, and through its sub-objects the piggy bank, star boxes,
// lottery, backgrounds and tasks. Coins, props, stars, bank, backgrounds and tasks live in the
// settings store; level, cash and energy in the account record (UserInfo). Created on first use
// under the persistent root; owns its sub-objects for the run. Main thread only.
#pragma once

#include "game/core/FrameOrder.h"
#include "game/core/Singletons.h"

#include <memory>

class PigBankInfo;
class FreaquencyInfo;
class CoinInfo;
class CashInfo;
class BackGroundInfo;
class PlayerPropInfo;
class StarBoxInfo;
class PlayerLotteryInfo;
class PlayerTaskInfo;

class PlayerDataManager : public SingletonManager<PlayerDataManager> {
public:
    static constexpr FrameOrder frameOrder = FrameOrder::PlayerDataManager;

    PlayerDataManager();
    ~PlayerDataManager() override;

    PigBankInfo& pigBankData() const { return *pigBank; }
    FreaquencyInfo& freaquencyInfo() const { return *frequency; }
    CoinInfo& coinInfo() const { return *coins; }
    CashInfo& cashInfo() const { return *cash; }
    BackGroundInfo& backGroundInfo() const { return *backGround; }
    PlayerPropInfo& propInfo() const { return *props; }
    StarBoxInfo& starBoxInfo() const { return *starBox; }
    PlayerLotteryInfo& lotteryInfo() const { return *lottery; }
    PlayerTaskInfo& playerTaskInfo() const { return *tasks; }

    // The level the player is on: the account's CurLevel.
    int32_t GetPlayerLevel() const;
    // Stores LevelId = GetPlayerLevel() + 1 (after the server has confirmed a passed level).
    void OnLevelUp();
    // True selects the cash presentation (account flag N1 is 0), false the coin presentation.
    bool PlayerType() const;
    // Shows the rating prompt once: when ScoreGame is still true, stores false and opens it.
    void CheckForScoreGame();
    // The daily reset, run once per new local day (also on the first run): the free claims.
    void OnCrossDay();

    void Update() override;

protected:
    void Init() override;

private:
    // Made in this order when the manager is made.
    std::unique_ptr<PigBankInfo> pigBank;
    std::unique_ptr<FreaquencyInfo> frequency;
    std::unique_ptr<CoinInfo> coins;
    std::unique_ptr<CashInfo> cash;
    std::unique_ptr<BackGroundInfo> backGround;
    std::unique_ptr<PlayerPropInfo> props;
    std::unique_ptr<StarBoxInfo> starBox;
    std::unique_ptr<PlayerLotteryInfo> lottery;
    std::unique_ptr<PlayerTaskInfo> tasks;
};
