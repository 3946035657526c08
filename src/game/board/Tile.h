// One tile of a level: a plain record owned by the board (MapManager / boardrules::Board).
#pragma once

#include <cstdint>
#include <string>

#include "game/board/TileTypeEnum.h"

class Tile {
public:
    Tile(int32_t id, int32_t value, TileTypeEnum type) : Id(id), Value(value), TileType(type) {}

    int32_t Id = 0;
    int32_t X = 0;  // bordered column of the cell it stands on
    int32_t Y = 0;  // bordered row
    int32_t Value = 0;  // picture value >= 1 on the board, -1 once removed
    TileTypeEnum TileType = TileTypeEnum::Normal;

    void UpgradePos(int32_t x, int32_t y)
    {
        X = x;
        Y = y;
    }
    void UpgradeValue(int32_t v) { Value = v; }
    bool IsLive() const { return Value > 0; }

    // "Id_{0}   XY_{1}/{2}  Value_{3}"
    std::string ToString() const;
};
