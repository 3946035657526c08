// One cell of the value index; GetValue(board) reads the cell's value on a given board,
// GetValue() on the board in play (defined with MapManager, in level/MapManager.cpp).
#pragma once

#include <cstdint>

namespace boardrules {
class Board;
}

class FruitNode {
public:
    FruitNode(int32_t x, int32_t y) : X(x), Y(y) {}
    int32_t X = 0;
    int32_t Y = 0;

    int32_t GetValue(const boardrules::Board& board) const;
    int32_t GetValue() const;
};
