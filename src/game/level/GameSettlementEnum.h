// How a level ended.
#pragma once

enum class GameSettlementEnum : int { Win = 0, Lose_Boom = 1, Lose_TimeDown = 2 };
