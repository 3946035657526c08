// The names of the game's bus events (all carry no arguments).
#pragma once

#include <string_view>

struct MsgDefine {
    static constexpr std::string_view MoneyUpdate = "MoneyUpdate";
    static constexpr std::string_view PropStageInfo = "PropStageInfo";
    static constexpr std::string_view OnThemeChange = "OnThemeChange";
    static constexpr std::string_view OnGameGuideOperate = "OnGameGuideOperate";
    static constexpr std::string_view OnLotteryRed = "OnLotteryRed";
};
