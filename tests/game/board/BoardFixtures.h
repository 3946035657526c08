// Boards for tests, drawn as text: one string per level row (no border), '.' an empty cell,
// '1'..'9' and 'a'..'z' picture values 1..35, '#' a removed tile (its id stays, value -1).
// Tiles get ids in row-major order.
#pragma once

#include <string>
#include <vector>

#include "game/board/Board.h"

namespace boardtest {

inline int ValueOfChar(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return 10 + (c - 'a');
    return -1;
}

inline boardrules::Board BoardFromRows(const std::vector<std::string>& rows)
{
    boardrules::Board b;
    const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    b.Resize(cols, static_cast<int>(rows.size()));
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < cols; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (c == '.')
                continue;
            const int id = b.AddTile(c == '#' ? -1 : ValueOfChar(c));
            b.SetTileId(x + 1, y + 1, id);
        }
    }
    b.CreateMapLink();
    return b;
}

// The level cells as text again (removed tiles as '#').
inline std::vector<std::string> RowsOf(const boardrules::Board& b)
{
    std::vector<std::string> out;
    for (int y = 1; y <= b.RowNum; ++y) {
        std::string row;
        for (int x = 1; x <= b.ColumNum; ++x) {
            const int id = b.TileIdAt(x, y);
            const int v = b.GetPosValue(x, y);
            if (id < 1)
                row += '.';
            else if (v < 0)
                row += '#';
            else if (v < 10)
                row += static_cast<char>('0' + v);
            else
                row += static_cast<char>('a' + v - 10);
        }
        out.push_back(row);
    }
    return out;
}

// A deterministic RandomFn over a seed.
struct SeqRandom {
    unsigned long long state;
    int operator()(int lo, int hi)
    {
        if (hi <= lo)
            return lo;
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + static_cast<int>((state >> 33) % static_cast<unsigned long long>(hi - lo));
    }
};

}  // namespace boardtest
