// One cell of the value index. GetValue() reads the current board through MapManager (game
// library); GetValue(board) reads a given board (the rules and the lab use that form).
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

    int32_t GetValue() const;  // defined in the game library (MapManager's board)
    int32_t GetValue(const boardrules::Board& board) const;
};
