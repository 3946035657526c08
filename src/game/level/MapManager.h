// MapManager owns the board of the current level (a boardrules::Board): it generates it from
// the level record, answers cell queries for the judge and the view, removes pairs, computes
// shifts and shuffles, keeps the busy flag and runs the bomb's countdown; every change that
// shows is told to the BoardView. A manager under the persistent root; main thread only.
#pragma once

#include <cstdint>

#include "engine/Math.h"
#include "game/board/Board.h"
#include "game/core/Singletons.h"

namespace XlsxInfo {
struct LevelInfo;
}

class MapManager : public SingletonManager<MapManager> {
public:
    // --- the current board's size (bordered sizes include the empty ring) ---
    static int32_t RowNum() { return Instance().board.RowNum; }
    static int32_t ColumNum() { return Instance().board.ColumNum; }
    static int32_t VirtualRowNum() { return Instance().board.VirtualRowNum(); }
    static int32_t VirtualColumNum() { return Instance().board.VirtualColumNum(); }

    // Generates the board of GameManager's LevelId (the record must exist and be sound).
    void CreateMap();
    // Generates from a record directly (the lab's and the tests' way in).
    void CreateMap(const XlsxInfo::LevelInfo& level);

    int32_t GetPosValue(int32_t x, int32_t y) const { return board.GetPosValue(x, y); }
    void SetPosValue(int32_t x, int32_t y, int32_t v) { board.SetPosValue(x, y, v); }
    Tile* GetTile(int32_t x, int32_t y) { return board.GetTile(x, y); }
    Tile* GetTile(int32_t id) { return board.GetTile(id); }
    engine::Vec2 TestInTempPos(int32_t x, int32_t y) const { return board.TestInTempPos(x, y); }
    void CreateMapLink() { board.CreateMapLink(); }
    // Removes the pair on the two cells; true when the pair held the hammer and it has a
    // target. effect is 1 for a link's removal, 0 for the hammer's smash.
    bool LinkedTileint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int effect);
    void ReBuildMap();
    void OnMapAni(bool busy);
    bool MapAni() const { return mapAni; }
    // Per-frame step while the level runs: the bomb's countdown.
    void MapInfoUpdate();

    // --- shifts ---
    void MergeMapByDir(MergeDirEnum dir) { board.MergeMapByDir(dir); }
    void SyncMerge();
    Tile* TileInMergeMap(int32_t x, int32_t y) { return board.TileInMergeMap(x, y); }

    // --- bomb and hammer ---
    bool HasBoom() const { return board.HasBoom(); }
    float BoomTime() const { return board.BoomTime(); }
    float GetBoomTime() const { return board.GetBoomTime(); }
    boardrules::Vec4 GetBoomPairs() const;
    int32_t MapBoomId() const { return board.MapBoomId; }
    int32_t MapHarmmerId() const { return board.MapHarmmerId; }
    const boardrules::Vec4& HarmmerTarget() const { return board.HarmmerTarget; }
    engine::Vec2 HarmmerStartPos() const { return board.HarmmerStartPos; }

    // The board itself, for the lab, the built-in player and tests.
    boardrules::Board& Board() { return board; }
    const boardrules::Board& Board() const { return board; }

    // The engine's uniform integers, as the board rules take them.
    static boardrules::RandomFn EngineRandom();

private:
    void UpdateBoom();
    void ExplodeBoom();
    void OnBoomAniEnd();

    boardrules::Board board;
    bool mapAni = false;
};
