/*
 * Looks for a pair the link judge can join and tells a playable board from a cleared or dead one.
 * CheckMap first drops the removed cells from the index, then walks it with FindLinkablePair, and
 * rebuilds the index from the board before it settles on dead. The index holds cells rather than
 * values, so every walk reads the values from the board it is given.
 */
#include "game/board/BoardCheck.h"

#include "game/board/BoardJudge.h"

namespace boardrules {

bool PairLinks(const Board& board, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t v = board.GetPosValue(x1, y1);
    if (v <= 0 || v != board.GetPosValue(x2, y2) || (x1 == x2 && y1 == y2))
        return false;
    LinkOutputs ignored;
    return JudgeOf(board).TileIsLink(x1, y1, x2, y2, ignored);
}

void ChangeLinkMap(Board& board, int32_t x, int32_t y)
{
    if (x == -1 && y == -1)
        return;
    board.MapCollect.RemoveFirst(x, y);
}

bool FindLinkablePair(const Board& board, HintPair& hint, bool* cleared)
{
    const BoardJudge judge = JudgeOf(board);
    for (const auto& entry : board.MapCollect.Entries()) {
        const auto& nodes = entry.Nodes;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const FruitNode& a = nodes[i];
            // A node without a live value ends the whole list, not just its own turn, so removed
            // cells must leave the index before the walk.
            if (a.GetValue(board) <= 0)
                break;
            for (size_t j = i + 1; j < nodes.size(); ++j) {
                const FruitNode& b = nodes[j];
                if (b.GetValue(board) <= 0)
                    break;
                if (judge.TileIsLink(a.X, a.Y, b.X, b.Y, hint.Link)) {
                    hint.X1 = a.X;
                    hint.Y1 = a.Y;
                    hint.X2 = b.X;
                    hint.Y2 = b.Y;
                    return true;
                }
            }
            // A hit returns before this line, so cleared means something only when the result is
            // false.
            if (cleared)
                *cleared = false;
        }
    }
    return false;
}

CheckOutcome CheckMap(Board& board, int32_t x1, int32_t y1, int32_t x2, int32_t y2, HintPair& hint)
{
    ChangeLinkMap(board, x1, y1);
    ChangeLinkMap(board, x2, y2);
    bool cleared = true;
    if (FindLinkablePair(board, hint, &cleared))
        return CheckOutcome::Playable;
    // A stale index could hide live tiles from the walk; never call such a board cleared.
    if (cleared && board.LiveTileCount() == 0)
        return CheckOutcome::Cleared;
    board.CreateMapLink();
    if (FindLinkablePair(board, hint, nullptr))
        return CheckOutcome::PlayableAfterRebuild;
    return CheckOutcome::Dead;
}

}  // namespace boardrules
