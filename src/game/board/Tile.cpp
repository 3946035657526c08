/*
 * Builds a tile's one-line text form; a removed tile shows Value_-1.
 */
#include "game/board/Tile.h"

std::string Tile::ToString() const
{
    return "Id_" + std::to_string(Id) + "   XY_" + std::to_string(X) + "/" + std::to_string(Y) + "  Value_" +
           std::to_string(Value);
}
