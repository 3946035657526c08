/*
 * Reads the level end back from a view's untyped data: the enum first, then an int from 0 to 2,
 * else a logged fallback.
 */
#include "game/screens/ingame/InGameScreens.h"

#include "game/infra/Dbg.h"

namespace ingamescreens {

GameSettlementEnum SettlementOf(const std::any& data)
{
    if (const auto* kind = std::any_cast<GameSettlementEnum>(&data))
        return *kind;
    if (const auto* n = std::any_cast<int>(&data); n && *n >= 0 && *n <= 2)
        return static_cast<GameSettlementEnum>(*n);
    Dbg::LogError("the level end screens were opened without a level end; read as the time running out");
    return GameSettlementEnum::Lose_TimeDown;
}

}  // namespace ingamescreens
