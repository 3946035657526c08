// The sound ids of the sound table (SoundInfo.id), played with SoundController::PlaySound.
#pragma once

#include <cstdint>

struct SoundType {
    static constexpr int32_t BGMain = 1;          // background music
    static constexpr int32_t Click = 2;           // sound effects switched on
    static constexpr int32_t RemoveOneGroup = 3;  // a tile is tapped
    static constexpr int32_t Star = 4;            // settlement of a lost level
    static constexpr int32_t PassLevel = 5;       // stars fly after a link
    static constexpr int32_t CountDown = 6;       // settlement animation hook
    static constexpr int32_t GameFailed = 7;      // the board's clear effect starts
    static constexpr int32_t OpenBox = 8;         // settlement of a won level
    static constexpr int32_t Freezen = 9;         // a level starts
    static constexpr int32_t CostCoin = 10;
    static constexpr int32_t GetCoin = 11;
    static constexpr int32_t StrengthFlyEnd = 12;
};
