// What the end-of-level screens share: the screens of other pieces they open and wait for (by
// name until those views are linked in), the level end carried as a view's data, and the
// registration of the three views so the level flow can open them by name.
#pragma once

#include <any>

#include "game/level/GameSettlementEnum.h"

namespace ingamescreens {

inline constexpr const char* OpenBoxView = "OpenBoxUI_UIView";
inline constexpr const char* PiggyBankView = "PiggyBankUI_UIView";
inline constexpr const char* GetThemeView = "GetThemeUI_UIView";
inline constexpr const char* ThemeView = "ThemeUI_UIView";
inline constexpr const char* MainMenuView = "MainMenu_UIView";

// The level end a view was opened with (a boxed GameSettlementEnum, or its number); anything
// else reads as a time-out, the loss that changes the least.
GameSettlementEnum SettlementOf(const std::any& data);

// Registers SettlementUI_UIView, ReviveUI_UIView and PauseUI_UIView with the UI manager.
void RegisterViews();

}  // namespace ingamescreens
