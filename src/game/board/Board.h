// The board of one level as plain data and rules: tiles, the id table (tileMap), the scratch
// table of the next layout (mergeMap), the value index (MapCollect), the bomb and the hammer.
// No engine, no view: MapManager wraps one Board and adds the view calls; the level lab and
// the built-in player's search run on copies. Value type; single-threaded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "game/board/MergeDirEnum.h"
#include "game/board/Tile.h"
#include "game/board/ValueIndex.h"

namespace boardrules {

// A uniform integer in [minInclusive, maxExclusive).
using RandomFn = std::function<int(int minInclusive, int maxExclusive)>;

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
    bool IsZero() const { return x == 0 && y == 0 && z == 0 && w == 0; }
};

// The fields of a level record that the board is generated from.
struct LevelLayout {
    int32_t id = 0;
    int32_t row = 0;
    int32_t column = 0;
    std::vector<int32_t> typeNum;
    std::vector<int32_t> map;
    bool hammer = false;
    bool boom = false;
    int32_t boomTime = 0;
};

// Fixed tile ids of the tutorial level, [y][x] in level coordinates from 0; -1 is empty.
extern const int32_t Level1Layout[5][5];

class Board {
public:
    int32_t RowNum = 0;
    int32_t ColumNum = 0;
    int32_t VirtualRowNum() const { return RowNum + 2; }
    int32_t VirtualColumNum() const { return ColumNum + 2; }

    // All tiles of the level, including removed ones; tiles[id - 1] has Id id.
    std::vector<Tile> tiles;
    ValueIndex MapCollect;

    bool levelHasHammer = false;
    bool levelHasBoom = false;
    int32_t MapHarmmerId = 0;  // kept from an earlier level when this one has no hammer
    int32_t MapBoomId = 0;
    float boomTotalTime = 0;
    float boomTimeLeft = 0;
    Vec4 HarmmerTarget;
    engine::Vec2 HarmmerStartPos;

    // --- generation ---
    // Creates the tiles of the record (ids, values, hammer, bomb) and resets the bomb clock.
    void CreateTiles(const LevelLayout& level);
    // Lays the tiles on the record's cells, shuffles them (level 1: the fixed layout) and
    // fills both tables. Call after CreateTiles.
    void LayoutTiles(const LevelLayout& level, const RandomFn& random);
    // Rebuilds the value index from the board (row-major over the level cells).
    void CreateMapLink();

    // --- cells ---
    bool InBoard(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    int32_t TileIdAt(int32_t x, int32_t y) const { return InBoard(x, y) ? tileMap[Index(x, y)] : -1; }
    int32_t MergeIdAt(int32_t x, int32_t y) const { return InBoard(x, y) ? mergeMap[Index(x, y)] : -1; }
    void SetTileId(int32_t x, int32_t y, int32_t id);  // sets both tables (test and lab boards)
    int32_t GetPosValue(int32_t x, int32_t y) const
    {
        const int32_t id = TileIdAt(x, y);
        if (id < 1 || id > static_cast<int32_t>(tiles.size()))
            return -1;
        return tiles[static_cast<size_t>(id - 1)].Value;
    }
    void SetPosValue(int32_t x, int32_t y, int32_t v);
    Tile* GetTile(int32_t x, int32_t y) { return GetTile(TileIdAt(x, y)); }
    const Tile* GetTile(int32_t x, int32_t y) const { return GetTile(TileIdAt(x, y)); }
    Tile* GetTile(int32_t id);
    const Tile* GetTile(int32_t id) const;
    Tile* TileInMergeMap(int32_t x, int32_t y) { return GetTile(MergeIdAt(x, y)); }
    // Where the tile now on (x, y) stands after the pending shift or shuffle; (-1, -1) if none.
    engine::Vec2 TestInTempPos(int32_t x, int32_t y) const;
    int32_t LiveTileCount() const;

    // --- removal, hammer, bomb ---
    // Removes the pair (values to -1) after choosing the hammer's targets; true when the
    // hammer fires (HarmmerTarget and HarmmerStartPos are then set).
    bool RemovePair(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RandomFn& random);
    bool CheckHammer(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RandomFn& random);
    Vec4 PickHammerTargets(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RandomFn& random) const;
    bool HasBoom() const;
    float BoomTime() const { return boomTimeLeft; }
    float GetBoomTime() const;  // used share of the bomb's time, 0 .. 1
    Vec4 GetBoomPairs(const RandomFn& random) const;

    // --- shifts and shuffles ---
    void MergeMapByDir(MergeDirEnum dir);
    // Shuffles the live tiles over the cells they occupy, into mergeMap.
    void ReBuildMap(const RandomFn& random);
    // mergeMap becomes the board: copy, tiles' X/Y, value index.
    void SyncMergeTables();

    // Starts an empty board of this size (no tiles); used by the lab and tests.
    void Resize(int32_t columNum, int32_t rowNum);
    // Adds a tile and returns its id (lab and test boards).
    int32_t AddTile(int32_t value, TileTypeEnum type = TileTypeEnum::Normal);

private:
    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * width + x; }
    bool IsLiveId(int32_t id) const;
    void OrderLine(std::vector<int32_t>& ids, bool liveFirst) const;

    int32_t width = 0;   // VirtualColumNum
    int32_t height = 0;  // VirtualRowNum
    std::vector<int32_t> tileMap;
    std::vector<int32_t> mergeMap;
};

}  // namespace boardrules
