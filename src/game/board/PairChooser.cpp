/*
 * Enumerates the pairs of equal tiles that can be linked and picks one to play. ForEachLinkable is
 * the shared walk: listing, counting and choosing each pass it a callback that returns false to
 * stop. For a lookahead, ChooseMove plays each candidate on a copy through ApplyRemoval, counts
 * the pairs left there and ranks the results.
 */
#include "game/board/PairChooser.h"

#include <map>
#include <tuple>

#include "game/board/BoardJudge.h"
#include "game/board/LinkPath.h"

namespace boardrules {

namespace {

// Groups live tiles by value in a sorted map, so lower values come first, and tests each pair once
// (i < j). The lists point into board.tiles, so f must not change that board. out is reused, so f
// has to read it before the next pair is tested.
template <class F>
void ForEachLinkable(const Board& board, F&& f)
{
    std::map<int32_t, std::vector<const Tile*>> byValue;
    for (const Tile& t : board.tiles)
        if (t.Value > 0)
            byValue[t.Value].push_back(&t);
    const BoardJudge judge = JudgeOf(board);
    LinkOutputs out;
    for (auto& [value, list] : byValue) {
        (void)value;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                if (judge.TileIsLink(list[i]->X, list[i]->Y, list[j]->X, list[j]->Y, out))
                    if (!f(Move{list[i]->X, list[i]->Y, list[j]->X, list[j]->Y}, out))
                        return;
    }
}

// A fixed source for the hammer's choice in a lookahead (the real smash is random anyway).
int FirstOf(int lo, int /*hi*/) { return lo; }

}  // namespace

std::vector<Move> LinkablePairs(const Board& board)
{
    std::vector<Move> moves;
    ForEachLinkable(board, [&](const Move& m, const LinkOutputs&) {
        moves.push_back(m);
        return true;
    });
    return moves;
}

int32_t CountLinkablePairs(const Board& board, int32_t limit)
{
    int32_t n = 0;
    ForEachLinkable(board, [&](const Move&, const LinkOutputs&) { return ++n < limit; });
    return n;
}

bool ApplyRemoval(Board& board, const Move& move, MergeDirEnum dir, const RandomFn& random)
{
    const bool hammer = board.RemovePair(move.x1, move.y1, move.x2, move.y2, random);
    // The smash's own result is ignored, so one removal sets off at most one smash. The shift
    // comes last, so tiles slide once, after both removals.
    if (hammer) {
        const Vec4 t = board.HarmmerTarget;
        board.RemovePair(static_cast<int32_t>(t.x), static_cast<int32_t>(t.y), static_cast<int32_t>(t.z),
                         static_cast<int32_t>(t.w), random);
    }
    if (dir != MergeDirEnum::Center) {
        board.MergeMapByDir(dir);
        board.SyncMergeTables();
    }
    return hammer;
}

std::optional<Move> ChooseMove(const Board& board, MergeDirEnum nextDir, PlayStrategy strategy, const HintPair& hint)
{
    if (strategy == PlayStrategy::FirstHint) {
        const Move m{hint.X1, hint.Y1, hint.X2, hint.Y2};
        // Tested against the current board, so a hint that no longer links yields nothing.
        if (PairLinks(board, m.x1, m.y1, m.x2, m.y2))
            return m;
        return std::nullopt;
    }

    const bool bombTicks = board.HasBoom();
    const Tile* bomb = bombTicks ? board.GetTile(board.MapBoomId) : nullptr;
    const RandomFn fixed = FirstOf;
    std::optional<Move> best;
    std::tuple<int, int, int, int32_t, size_t> bestKey{-1, -1, -1, -1, 0};
    ForEachLinkable(board, [&](const Move& m, const LinkOutputs& link) {
        Board next = board;
        ApplyRemoval(next, m, nextDir, fixed);
        const bool withBomb =
            bomb && ((m.x1 == bomb->X && m.y1 == bomb->Y) || (m.x2 == bomb->X && m.y2 == bomb->Y));
        const bool clears = next.LiveTileCount() == 0;
        // Counting stops at 64, so boards with 64 or more pairs left tie here and path length
        // decides.
        const int32_t mobility = clears ? 0 : CountLinkablePairs(next, 64);
        const size_t cells = PathCells({float(m.x1), float(m.y1)}, {float(m.x2), float(m.y2)}, link.LinkType, link.Z1,
                                       link.Z2)
                                 .size();
        const std::tuple<int, int, int, int32_t, size_t> key{withBomb ? 1 : 0, clears ? 1 : 0, mobility > 0 ? 1 : 0,
                                                              mobility, cells};
        // Tuples compare from the left: (0, 0, 1, 5, 3) beats (0, 0, 1, 4, 9). The strict test
        // keeps the earliest pair on a full tie.
        if (!best || key > bestKey) {
            best = m;
            bestKey = key;
        }
        return true;
    });
    return best;
}

}  // namespace boardrules
