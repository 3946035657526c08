// The game's compile-time tuning constants. Times are seconds; distances are UI units of the
// 1080 x 1920 design resolution. Several are kept although nothing reads them, so the table
// stays complete for designers.
#pragma once

#include <cstdint>

struct GameConfig {
    // Asset pack names, in the order the loading screen loads them.
    static constexpr const char* AB_menu = "menu";
    static constexpr const char* AB_gamestage = "gamestage";
    static constexpr const char* AB_gameback = "gameback";
    static constexpr const char* AB_effects = "effects";
    static constexpr const char* AB_sounds = "sounds";

    static constexpr bool SERVEDECRYPT = false;  // not read
    static constexpr bool OpenLottery = true;    // not read

    // Board fitting: cell = min(width / (columns + 1.2), height / rows).
    static constexpr float CoefGameStageAdaptationWidth = 1.2f;
    static constexpr float CoefGameStageAdaptationHeight = 0.0f;

    // Star bar: a marker stands at -20 + 614 * threshold / last threshold, y -28.
    static constexpr float StarStageStartPosX = -20.0f;
    static constexpr float StarStageEndPosX = 594.0f;
    static constexpr float StarStagePosY = -28.0f;

    static constexpr float StartMoveEffectTime = 3.0f;  // not read
    static constexpr float LineLifeTime = 0.25f;
    static constexpr float LineWidth = 34.0f;
    static constexpr float StarStayTime = 0.5f;
    static constexpr float StarFlyTime = 1.0f;  // not read: flight time follows from the speed
    static constexpr float StarFlySpeed = 1800.0f;
    static constexpr int32_t StarFlyMaxCount = 10;

    static constexpr float TileClearAniTime = 0.417f;
    static constexpr float MapSideTime = 0.35f;
    static constexpr float HammerInitTime = 0.1f;
    static constexpr float HammerMoveTime = 0.3f;  // not read
    static constexpr float HammerHitTime = 0.417f;  // not read
    static constexpr float HammerFlyTime = 0.717f;
    static constexpr float ClearBoomPropTime = 0.1f;
    static constexpr float ClearBoomTime = 0.2f;
    static constexpr float OpenAniTime = 0.07f;
    static constexpr float RevieCountDownTime = 5.5f;

    static constexpr int32_t BoxOpenStar = 20;
    static constexpr int32_t VideoGetCoins = 100;
    static constexpr int32_t MaxGetPropCount = 5;
    static constexpr int32_t StartPropNum = 3;
    static constexpr int32_t StartCoinNum = 100;
    static constexpr int32_t PigBankVal1 = 1000;
    static constexpr int32_t PigBankVal2 = 1500;
    static constexpr int32_t PigBankAddVal = 100;
    static constexpr int32_t TipPropCountTip = 6;
    static constexpr int32_t WashPropCountTip = 8;
    static constexpr int32_t BoomPropCountTip = 4;
    static constexpr int32_t BoomPropTipTime = 15;  // not read
    static constexpr int32_t MaxBackGrounds = 20;
    static constexpr int32_t MaxLotteryCount = 10;
};
