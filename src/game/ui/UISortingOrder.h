// One layer number per view: the main component's sorting order under the UI root, so a
// higher number draws above a lower one. Entry names are the views' class names; a view is
// registered with the entry of its own name (VOSSIK_VIEW, BaseUIView.h).
#pragma once

#include <cstdint>

enum class UISortingOrder : int32_t {
    GameBackUI_UIView = 1,
    GameStage_UIView = 2,
    PauseUI_UIView = 3,
    LoadingUI_UIView = 4,
    MainMenu_UIView = 20,
    SettlementUI_UIView = 30,
    ReviveUI_UIView = 40,
    OpenBoxUI_UIView = 60,
    SettingUI_UIView = 70,
    ThemeUI_UIView = 71,
    LotteryUI_UIView = 72,
    TaskUI_UIView = 73,
    StarUI_UIView = 80,
    GetPropUI_UIView = 90,
    PiggyBankUI_UIView = 91,
    ShopUI_UIView = 92,
    GetFrequencyUI_UIView = 93,
    CionBackUI_UIView = 94,
    GetThemeUI_UIView = 95,
    GuideUI_UIView = 100,
    SubmitInfoUI_UIView = 101,
    PlayerGuideUI_UIView = 102,
    ConfirmUI_UIView = 150,
    WaitUI_UIView = 200,
    TipUI_UIView = 10000,
};
