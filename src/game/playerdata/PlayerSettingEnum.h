// The keys of the player's settings store and the kinds of value an entry holds. The storage
// key of an entry is the member's name exactly as spelled ("Coins", "PlyerGuideLevel"), and
// the numbers are stable identifiers used in code (100 + prop id, 200 + prop id); saved games
// depend on both, so neither may change.
#pragma once

#include <cstdint>
#include <string_view>

enum class PlayerSettingEnum : int32_t {
    TimeDay = 0,
    LevelId = 1,
    Frequency = 2, // never registered: energy lives on the server
    Coins = 3,
    Stars = 4,
    BoxId = 5,
    PigBankKeyNum = 6,
    PigBankCoinNum = 7,
    Prop1 = 101,
    Prop2 = 102,
    Prop3 = 103,
    Prop4 = 104,
    PropGetCount1 = 201,
    PropGetCount2 = 202,
    PropGetCount3 = 203,
    PropGetCount4 = 204,
    PlayerInfoToken = 205,
    PlayerInfoId = 206,
    PlayerInfoEmailAccount = 207,
    GameBackground = 208,
    UnLockBackGrounds = 209,
    MusicSwitch = 210,
    SoundSwitch = 211,
    ScoreGame = 212,
    PlayerTaskInfo1 = 213,
    PlayerTaskInfo2 = 214,
    PlyerGuideLevel = 215,
};

enum class PlayerSettingValueEnum : int32_t {
    None = 0,
    String = 1,
    Int = 2,
    Float = 3,
    Bool = 4,
};

// The member's name, which is also its storage key; empty for a value that names no member.
std::string_view PlayerSettingName(PlayerSettingEnum key);
// The member's name ("String", "Int", ...).
std::string_view PlayerSettingValueName(PlayerSettingValueEnum kind);

// The prop count entry of prop id (1 to 4) and its free-claim entry.
constexpr PlayerSettingEnum PropCountKey(int32_t propId)
{
    return static_cast<PlayerSettingEnum>(100 + propId);
}
constexpr PlayerSettingEnum PropGetCountKey(int32_t propId)
{
    return static_cast<PlayerSettingEnum>(200 + propId);
}
