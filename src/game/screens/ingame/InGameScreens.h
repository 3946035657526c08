// What the end-of-level screens share: the level end carried as a view's data.
#pragma once

#include <any>

#include "game/level/GameSettlementEnum.h"

namespace ingamescreens {

// The level end a view was opened with (a boxed GameSettlementEnum, or its number); anything
// else reads as a time-out, the loss that changes the least.
GameSettlementEnum SettlementOf(const std::any& data);

}  // namespace ingamescreens
