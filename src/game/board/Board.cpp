/*
 * Keeps the tiles of a matching board and the rules that move, remove and pick them. Tiles sit in
 * one list where a tile's id is its index plus one, and two grids of ids point into it: tileMap
 * holds the current places and mergeMap the places after a move. A level is set up by creating the
 * tiles and then laying them out. Moves and reshuffles write only mergeMap, and SyncMergeTables
 * then makes that the current state. A removed tile keeps its id and cell and only loses its
 * positive value, so code that wants live tiles has to test the value.
 */
#include "game/board/Board.h"

#include <algorithm>

#include "game/board/FruitNode.h"

namespace boardrules {

// Tile ids, not values, read as [y][x]; -1 is a hole. Each id from 1 to 18 appears once.
const int32_t Level1Layout[5][5] = {
    {10, 18, 1, 17, 16},
    {12, -1, -1, -1, 9},
    {8, 11, -1, 14, 7},
    {3, -1, -1, -1, 15},
    {6, 4, 2, 13, 5},
};

void Board::Resize(int32_t columNum, int32_t rowNum)
{
    ColumNum = columNum;
    RowNum = rowNum;
    width = VirtualColumNum();
    height = VirtualRowNum();
    tileMap.assign(static_cast<size_t>(width) * height, -1);
    mergeMap = tileMap;
    tiles.clear();
    MapCollect.Clear();
}

// The id is the new list size, which is what GetTile relies on. Adding may move the list in
// memory, so Tile pointers fetched earlier must not be used afterwards.
int32_t Board::AddTile(int32_t value, TileTypeEnum type)
{
    const auto id = static_cast<int32_t>(tiles.size()) + 1;
    tiles.emplace_back(id, value, type);
    return id;
}

// Writes both grids so that they agree without a sync. An id of -1 empties the cell, as GetTile
// then finds no tile to update.
void Board::SetTileId(int32_t x, int32_t y, int32_t id)
{
    if (!InBoard(x, y))
        return;
    tileMap[Index(x, y)] = id;
    mergeMap[Index(x, y)] = id;
    if (Tile* t = GetTile(id))
        t->UpgradePos(x, y);
}

// typeNum[k] counts pairs of value k + 1. With {2, 1}, ids 1 to 4 get value 1 and ids 5 and 6
// value 2. The hammer is then the first tile of value 1 (id 1) and the bomb the second tile of
// value 2 (id 6), if the level has them.
void Board::CreateTiles(const LevelLayout& level)
{
    tiles.clear();
    RowNum = level.row;
    ColumNum = level.column;
    levelHasHammer = level.hammer;
    levelHasBoom = level.boom;
    boomTotalTime = static_cast<float>(level.boomTime);
    boomTimeLeft = static_cast<float>(level.boomTime);

    int32_t id = 1;
    for (size_t k = 0; k < level.typeNum.size(); ++k) {
        const int32_t count = level.typeNum[k];
        if (count <= 0)
            continue;
        const auto value = static_cast<int32_t>(k) + 1;
        for (int32_t i = 0; i < count; ++i) {
            TileTypeEnum first = TileTypeEnum::Normal;
            TileTypeEnum second = TileTypeEnum::Normal;
            if (k == 0 && i == 0 && levelHasHammer) {
                first = TileTypeEnum::Harmmer;
                MapHarmmerId = id;
            }
            if (k == 1 && i == 0 && levelHasBoom) {
                second = TileTypeEnum::Boom;
                MapBoomId = id + 1;
            }
            tiles.emplace_back(id, value, first);
            tiles.emplace_back(id + 1, value, second);
            id += 2;
        }
    }
}

// Needs the tiles from CreateTiles. The ids are dealt to the listed cells, shuffled or replaced by
// the fixed layout, and then copied into the grids.
void Board::LayoutTiles(const LevelLayout& level, const RandomFn& random)
{
    width = VirtualColumNum();
    height = VirtualRowNum();
    tileMap.assign(static_cast<size_t>(width) * height, -1);
    mergeMap = tileMap;

    // Ids come off a stack: the highest id first.
    std::vector<int32_t> stack;
    stack.reserve(tiles.size());
    for (const Tile& t : tiles)
        stack.push_back(t.Id);

    const int32_t cols = ColumNum;
    const int32_t rows = RowNum;
    std::vector<int32_t> layout(static_cast<size_t>(cols) * rows, -1);  // [x + y * cols]
    auto listed = [&](int32_t index) { return std::find(level.map.begin(), level.map.end(), index) != level.map.end(); };
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < cols; ++x) {
            const int32_t index = y * cols + x;
            // Cells the level does not list stay -1, as do listed cells once the ids run out.
            if (listed(index) && !stack.empty()) {
                layout[static_cast<size_t>(index)] = stack.back();
                stack.pop_back();
            }
        }
    }

    if (level.id == 1 && cols == 5 && rows == 5) {
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x)
                layout[static_cast<size_t>(y * cols + x)] = Level1Layout[y][x];
    } else if (!level.map.empty()) {
        // Each listed cell swaps with a randomly chosen listed one, so ids change places but none
        // is lost or doubled. The upper bound passed to `random` has to be exclusive, since the
        // result is used as an index.
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < cols; ++x) {
                const int32_t index = y * cols + x;
                if (!listed(index))
                    continue;
                const int32_t c = level.map[static_cast<size_t>(random(0, static_cast<int>(level.map.size())))];
                if (c < 0 || c >= cols * rows)
                    continue;  // a broken record; the level check reports it
                std::swap(layout[static_cast<size_t>(index)], layout[static_cast<size_t>(c)]);
            }
        }
    }

    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t id = -1;
            // The grids have an empty border of one cell around the layout, hence the shift by
            // one: with 5 columns, cell (3, 2) reads layout[1 * 5 + 2], which is index 7.
            if (x > 0 && y > 0 && x < width - 1 && y < height - 1)
                id = layout[static_cast<size_t>((y - 1) * cols + (x - 1))];
            tileMap[Index(x, y)] = id;
            mergeMap[Index(x, y)] = id;
            if (id > 0)
                if (Tile* t = GetTile(id))
                    t->UpgradePos(x, y);
        }
    }
}

// Groups the cells inside the border by their present value. It is a snapshot: SetTileId,
// LayoutTiles and RemovePair do not refresh it, while SyncMergeTables does.
void Board::CreateMapLink()
{
    MapCollect.Clear();
    for (int32_t y = 1; y <= RowNum; ++y)
        for (int32_t x = 1; x <= ColumNum; ++x)
            MapCollect.Add(GetPosValue(x, y), FruitNode(x, y));
}

void Board::SetPosValue(int32_t x, int32_t y, int32_t v)
{
    if (Tile* t = GetTile(x, y))
        t->UpgradeValue(v);
}

// Turns -1 and other ids out of range into nullptr, so callers can pass a cell's content directly.
// The pointer leads into the list and dies when the tiles are created anew.
Tile* Board::GetTile(int32_t id)
{
    if (id < 1 || id > static_cast<int32_t>(tiles.size()))
        return nullptr;
    return &tiles[static_cast<size_t>(id - 1)];
}

const Tile* Board::GetTile(int32_t id) const { return const_cast<Board*>(this)->GetTile(id); }

// Tells where the tile now at (x, y) stands in mergeMap, so it is useful between a move and
// SyncMergeTables. (-1, -1) means no tile, or one that is not in mergeMap.
engine::Vec2 Board::TestInTempPos(int32_t x, int32_t y) const
{
    const int32_t id = TileIdAt(x, y);
    if (id > 0) {
        for (int32_t yy = 0; yy < height; ++yy)
            for (int32_t xx = 0; xx < width; ++xx)
                if (mergeMap[Index(xx, yy)] == id)
                    return {static_cast<float>(xx), static_cast<float>(yy)};
    }
    return {-1, -1};
}

int32_t Board::LiveTileCount() const
{
    int32_t n = 0;
    for (const Tile& t : tiles)
        n += t.Value > 0 ? 1 : 0;
    return n;
}

bool Board::RemovePair(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RandomFn& random)
{
    // Has to run before the values are cleared: the targets are chosen by the pair's value, which
    // is -1 afterwards.
    const bool hammer = CheckHammer(x1, y1, x2, y2, random);
    SetPosValue(x1, y1, -1);
    SetPosValue(x2, y2, -1);
    return hammer;
}

bool Board::CheckHammer(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RandomFn& random)
{
    const Tile* a = GetTile(x1, y1);
    const Tile* b = GetTile(x2, y2);
    const bool firstIsHammer = a && a->TileType == TileTypeEnum::Harmmer;
    const bool secondIsHammer = b && b->TileType == TileTypeEnum::Harmmer;
    if (!firstIsHammer && !secondIsHammer)
        return false;
    const Vec4 targets = PickHammerTargets(x1, y1, x2, y2, random);
    // All zeros means no targets. Tiles laid out inside the border have coordinates from 1 up, so
    // a real pick is not mistaken for it.
    if (targets.IsZero())
        return false;
    HarmmerStartPos = firstIsHammer ? engine::Vec2(static_cast<float>(x1), static_cast<float>(y1))
                                    : engine::Vec2(static_cast<float>(x2), static_cast<float>(y2));
    HarmmerTarget = targets;
    return true;
}

// Prefers two other tiles of the pair's own value; if none are left, it takes two of another live
// value.
Vec4 Board::PickHammerTargets(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RandomFn& random) const
{
    const Tile* a = GetTile(x1, y1);
    const Tile* b = GetTile(x2, y2);
    if (!a || !b)
        return {};
    auto withValue = [&](int32_t value) {
        std::vector<const Tile*> out;
        for (const Tile& t : tiles)
            if (t.Value == value && t.Id != a->Id && t.Id != b->Id)
                out.push_back(&t);
        return out;
    };
    std::vector<const Tile*> candidates = withValue(a->Value);
    if (candidates.empty()) {
        std::vector<const Tile*> others;
        for (const Tile& t : tiles)
            if (t.Value > 0 && t.Value != a->Value)
                others.push_back(&t);
        if (others.empty())
            return {};
        // The draw is among tiles, not values, so a value with 4 tiles left is twice as likely as
        // one with 2.
        const Tile* pick = others[static_cast<size_t>(random(0, static_cast<int>(others.size())))];
        candidates = withValue(pick->Value);
    }
    // Tiles come in pairs, so two targets exist; a broken board with a lone tile has none.
    if (candidates.size() < 2)
        return {};
    const size_t i = static_cast<size_t>(random(0, static_cast<int>(candidates.size())));
    const Tile* first = candidates[i];
    // Taken out so that the second draw cannot return the same tile.
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
    const Tile* second = candidates[static_cast<size_t>(random(0, static_cast<int>(candidates.size())))];
    return {static_cast<float>(first->X), static_cast<float>(first->Y), static_cast<float>(second->X),
            static_cast<float>(second->Y)};
}

bool Board::HasBoom() const
{
    if (!levelHasBoom)
        return false;
    const Tile* bomb = GetTile(MapBoomId);
    return bomb && bomb->Value > 0 && boomTimeLeft > 0;
}

// Gives the share of time used up, not seconds: 45 left of 60 is 1 - 0.75 = 0.25. A total of zero
// would divide by zero, so it returns 0.
float Board::GetBoomTime() const
{
    if (boomTotalTime <= 0)
        return 0;
    return 1.0f - boomTimeLeft / boomTotalTime;
}

Vec4 Board::GetBoomPairs(const RandomFn& random) const
{
    // HasBoom also proves that the bomb tile exists, so it can be used below without a null check.
    if (!HasBoom() || boomTimeLeft <= 0)
        return {};
    const Tile* bomb = GetTile(MapBoomId);
    std::vector<const Tile*> partners;
    for (const Tile& t : tiles)
        if (t.Value == bomb->Value && t.Id != bomb->Id)
            partners.push_back(&t);
    if (partners.empty())
        return {};
    const Tile* partner = partners[static_cast<size_t>(random(0, static_cast<int>(partners.size())))];
    return {static_cast<float>(bomb->X), static_cast<float>(bomb->Y), static_cast<float>(partner->X),
            static_cast<float>(partner->Y)};
}

bool Board::IsLiveId(int32_t id) const
{
    const Tile* t = GetTile(id);
    return t && t->Value > 0;
}

void Board::OrderLine(std::vector<int32_t>& ids, bool liveFirst) const
{
    // Stable, so tiles keep their order within the live and the removed group and do not jump over
    // each other in a move.
    std::stable_partition(ids.begin(), ids.end(), [&](int32_t id) { return IsLiveId(id) == liveFirst; });
}

// Packs each row or column against the side `dir` names and writes the result to mergeMap only.
// Center changes nothing.
void Board::MergeMapByDir(MergeDirEnum dir)
{
    if (dir == MergeDirEnum::Center)
        return;
    const int32_t W = width;
    const int32_t H = height;
    std::vector<int32_t> ids;
    if (dir == MergeDirEnum::Left || dir == MergeDirEnum::Right) {
        for (int32_t y = 0; y < H; ++y) {
            ids.clear();
            // Holes are left out, but removed tiles still have ids here and are packed along with
            // the live ones.
            for (int32_t x = 0; x < W; ++x)
                if (tileMap[Index(x, y)] != -1)
                    ids.push_back(tileMap[Index(x, y)]);
            if (ids.empty())
                continue;
            const auto count = static_cast<int32_t>(ids.size());
            const bool left = dir == MergeDirEnum::Left;
            // Live tiles go to the side of the move, removed ones behind them. For ids 4, 5, 6
            // with 5 removed, Left gives 4, 6, 5 and Right gives 5, 4, 6.
            OrderLine(ids, left);
            for (int32_t x = 0; x < W; ++x) {
                int32_t id = -1;
                if (x > 0 && x < W - 1) {
                    if (left && x <= count)
                        id = ids[static_cast<size_t>(x - 1)];
                    else if (!left && x > W - count - 2)
                        id = ids[static_cast<size_t>(x + count - W + 1)];
                }
                mergeMap[Index(x, y)] = id;
            }
        }
    } else {
        for (int32_t x = 0; x < W; ++x) {
            ids.clear();
            for (int32_t y = 0; y < H; ++y)
                if (tileMap[Index(x, y)] != -1)
                    ids.push_back(tileMap[Index(x, y)]);
            if (ids.empty())
                continue;
            const auto count = static_cast<int32_t>(ids.size());
            const bool top = dir == MergeDirEnum::Top;
            // The same packing as for rows, with y in place of x: Top fills from y = 1 down, and
            // otherwise the ids end at y = H - 2.
            OrderLine(ids, top);
            for (int32_t y = 0; y < H; ++y) {
                int32_t id = -1;
                if (y > 0 && y < H - 1) {
                    if (top && y <= count)
                        id = ids[static_cast<size_t>(y - 1)];
                    else if (!top && y > H - count - 2)
                        id = ids[static_cast<size_t>(y + count - H + 1)];
                }
                mergeMap[Index(x, y)] = id;
            }
        }
    }
}

// Deals the live tiles at random over the cells that hold live tiles now. The outcome stays in
// mergeMap until SyncMergeTables.
void Board::ReBuildMap(const RandomFn& random)
{
    std::vector<int32_t> live;
    for (const Tile& t : tiles)
        if (t.Value > 0)
            live.push_back(t.Id);
    // Gives holes and removed tiles their present places, as the loop below overwrites live cells
    // only.
    mergeMap = tileMap;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (GetPosValue(x, y) > 0 && !live.empty()) {
                const size_t i = static_cast<size_t>(random(0, static_cast<int>(live.size())));
                mergeMap[Index(x, y)] = live[i];
                // Each id is dealt once, so no tile ends up in two cells.
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

void Board::SyncMergeTables()
{
    tileMap = mergeMap;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (const int32_t id = tileMap[Index(x, y)]; id > 0)
                if (Tile* t = GetTile(id))
                    t->UpgradePos(x, y);
    // Comes last because it reads values by position, which have just changed.
    CreateMapLink();
}

}  // namespace boardrules

// Reads the board at the time of the call, so a node kept across a move reports whatever is in its
// cell by then.
int32_t FruitNode::GetValue(const boardrules::Board& board) const { return board.GetPosValue(X, Y); }
