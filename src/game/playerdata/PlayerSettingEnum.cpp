/*
 * Maps each settings key and each value kind to its text with a plain switch, one case per enum
 * member. The returned views point at string literals, so they stay valid for the whole run and a
 * caller need not copy them. A number that matches no member falls through its switch and yields
 * an empty view.
 */
#include "game/playerdata/PlayerSettingEnum.h"

// The text doubles as the storage key, so a changed literal would make an entry already saved
// under the old text read as its default.
std::string_view PlayerSettingName(PlayerSettingEnum key)
{
    switch (key) {
    case PlayerSettingEnum::TimeDay:
        return "TimeDay";
    case PlayerSettingEnum::LevelId:
        return "LevelId";
    case PlayerSettingEnum::Frequency:
        return "Frequency";
    case PlayerSettingEnum::Coins:
        return "Coins";
    case PlayerSettingEnum::Stars:
        return "Stars";
    case PlayerSettingEnum::BoxId:
        return "BoxId";
    case PlayerSettingEnum::PigBankKeyNum:
        return "PigBankKeyNum";
    case PlayerSettingEnum::PigBankCoinNum:
        return "PigBankCoinNum";
    case PlayerSettingEnum::Prop1:
        return "Prop1";
    case PlayerSettingEnum::Prop2:
        return "Prop2";
    case PlayerSettingEnum::Prop3:
        return "Prop3";
    case PlayerSettingEnum::Prop4:
        return "Prop4";
    case PlayerSettingEnum::PropGetCount1:
        return "PropGetCount1";
    case PlayerSettingEnum::PropGetCount2:
        return "PropGetCount2";
    case PlayerSettingEnum::PropGetCount3:
        return "PropGetCount3";
    case PlayerSettingEnum::PropGetCount4:
        return "PropGetCount4";
    case PlayerSettingEnum::PlayerInfoToken:
        return "PlayerInfoToken";
    case PlayerSettingEnum::PlayerInfoId:
        return "PlayerInfoId";
    case PlayerSettingEnum::PlayerInfoEmailAccount:
        return "PlayerInfoEmailAccount";
    case PlayerSettingEnum::GameBackground:
        return "GameBackground";
    case PlayerSettingEnum::UnLockBackGrounds:
        return "UnLockBackGrounds";
    case PlayerSettingEnum::MusicSwitch:
        return "MusicSwitch";
    case PlayerSettingEnum::SoundSwitch:
        return "SoundSwitch";
    case PlayerSettingEnum::ScoreGame:
        return "ScoreGame";
    case PlayerSettingEnum::PlayerTaskInfo1:
        return "PlayerTaskInfo1";
    case PlayerSettingEnum::PlayerTaskInfo2:
        return "PlayerTaskInfo2";
    // The spelling matches the enum member and must stay in step with it.
    case PlayerSettingEnum::PlyerGuideLevel:
        return "PlyerGuideLevel";
    }
    // Reached by a cast number without a member: PropCountKey(5) gives 105, which no case handles.
    // Callers can test for this with empty().
    return {};
}

// A kind outside 0 to 4 gives an empty view, while None gives the text "None".
std::string_view PlayerSettingValueName(PlayerSettingValueEnum kind)
{
    switch (kind) {
    case PlayerSettingValueEnum::None:
        return "None";
    case PlayerSettingValueEnum::String:
        return "String";
    case PlayerSettingValueEnum::Int:
        return "Int";
    case PlayerSettingValueEnum::Float:
        return "Float";
    case PlayerSettingValueEnum::Bool:
        return "Bool";
    }
    return {};
}
