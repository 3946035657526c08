// Compile-time tuning constants of the game (only those the player data reads, so far).
#pragma once

#include <cstdint>

struct GameConfig {
    static constexpr int32_t BoxOpenStar = 20;       // stars per star box
    static constexpr int32_t MaxGetPropCount = 5;    // daily free claims of each prop
    static constexpr int32_t StartPropNum = 3;       // count of each prop on a fresh install
    static constexpr int32_t StartCoinNum = 100;     // coin balance on a fresh install
    static constexpr int32_t PigBankVal1 = 1000;     // piggy bank: offered from this many coins
    static constexpr int32_t PigBankVal2 = 1500;     // piggy bank: most coins it holds
    static constexpr int32_t PigBankAddVal = 100;    // piggy bank: coins added per won level
    static constexpr int32_t MaxBackGrounds = 20;    // number of game backgrounds
    static constexpr int32_t MaxLotteryCount = 10;   // lottery tries shown out of

    // Asset pack names, in the order the loading screen loads them.
    static constexpr const char* AB_gameback = "gameback";
    static constexpr const char* AB_effects = "effects";
    static constexpr const char* AB_sounds = "sounds";
    static constexpr const char* AB_menu = "menu";
    static constexpr const char* AB_gamestage = "gamestage";
};
