// The judge bound to a Board: a cell is empty when its value reads -1.
#pragma once

#include "game/board/Board.h"
#include "game/board/LinkJudge.h"

namespace boardrules {

struct BoardEmpty {
    const Board* board;
    bool operator()(int32_t x, int32_t y) const { return board->GetPosValue(x, y) == -1; }
};

using BoardJudge = LinkJudge<BoardEmpty>;

inline BoardJudge JudgeOf(const Board& board) { return BoardJudge(BoardEmpty{&board}, board.ColumNum, board.RowNum); }

}  // namespace boardrules
