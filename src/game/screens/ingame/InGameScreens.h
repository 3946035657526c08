// What the end-of-level screens share: the level end carried as a view's data, and the
// registration of the three views so they can be found by name.
#pragma once

#include <any>

#include "game/level/GameSettlementEnum.h"

namespace ingamescreens {

// The level end a view was opened with (a boxed GameSettlementEnum, or its number); anything
// else reads as a time-out, the loss that changes the least.
GameSettlementEnum SettlementOf(const std::any& data);

// Registers SettlementUI_UIView, ReviveUI_UIView and PauseUI_UIView with the UI manager.
void RegisterViews();

}  // namespace ingamescreens
