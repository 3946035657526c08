/*
 * Pairs each change of the rule board with the matching call to the view, the board going first so
 * that the view draws the new state. The board draws its random numbers through EngineRandom.
 * GameManager calls MapInfoUpdate while the level runs; when the bomb's time is up, control passes
 * through the explosion animation to the revive offer.
 */
#include "game/level/MapManager.h"

#include "engine/Random.h"
#include "engine/Time.h"
#include "game/board/LevelRecord.h"
#include "game/config/ConfigManager.h"
#include "game/core/ModelViews.h"
#include "game/infra/Dbg.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/BoardView.h"
#include "game/level/ControlManager.h"
#include "game/level/GameManager.h"
#include "game/level/GameSettlementEnum.h"
#include "game/level/PlayerGuideManager.h"

int32_t FruitNode::GetValue() const { return MapManager::Instance().GetPosValue(X, Y); }

boardrules::RandomFn MapManager::EngineRandom()
{
    return [](int lo, int hi) { return engine::RandomRange(lo, hi); };
}

void MapManager::CreateMap()
{
    const int32_t id = GameManager::Instance().LevelId;
    const XlsxInfo::LevelInfo* level = ConfigManager::Instance().levelInfoDic().Find(id);
    // The old board stays in place in this case, as nothing has been touched yet.
    if (!level) {
        Dbg::LogError("MapManager: no level record " + std::to_string(id));
        return;
    }
    CreateMap(*level);
}

void MapManager::CreateMap(const XlsxInfo::LevelInfo& level)
{
    const boardrules::LevelLayout layout = boardrules::LayoutOf(level);
    board.CreateTiles(layout);
    // Clears a busy flag that a routine stopped midway on the last board may have left set;
    // otherwise the new board would start masked.
    OnMapAni(false);
    board.LayoutTiles(layout, EngineRandom());
    ControlManager::Instance().ClearSelection();
    BoardView::Get().BuildMap();
    Messenger::Broadcast(MsgDefine::PropStageInfo);
    board.CreateMapLink();
    BoardView::Get().ResetLines();
}

bool MapManager::LinkedTileint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int effect)
{
    const bool hammer = board.RemovePair(x1, y1, x2, y2, EngineRandom());
    BoardView::Get().ShowClearEffect(x1, y1, x2, y2, effect);
    return hammer;
}

void MapManager::ReBuildMap() { board.ReBuildMap(EngineRandom()); }

void MapManager::OnMapAni(bool busy)
{
    // The selection is dropped on both edges, so none made before a shift or shuffle survives into
    // the changed board.
    mapAni = busy;
    ControlManager::Instance().ClearSelection();
    BoardView::Get().MaskSwitch(busy);
}

void MapManager::SyncMerge()
{
    board.SyncMergeTables();
    BoardView::Get().UpgradeMap();
}

boardrules::Vec4 MapManager::GetBoomPairs() const { return board.GetBoomPairs(EngineRandom()); }

void MapManager::MapInfoUpdate() { UpdateBoom(); }

void MapManager::UpdateBoom()
{
    if (!board.HasBoom())
        return;
    board.boomTimeLeft -= engine::Time::deltaTime();
    const Tile* bomb = board.GetTile(board.MapBoomId);
    // While the board is animating the cell is not refreshed, but the time above still runs down.
    if (!mapAni)
        BoardView::Get().UpgradePos(bomb->X, bomb->Y);
    if (board.boomTimeLeft <= 0)
        ExplodeBoom();
}

void MapManager::ExplodeBoom()
{
    // The last frame usually overshoots, for example 0.010 s left minus 0.016 s gives -0.006, so
    // readers get 0 instead of a negative time.
    board.boomTimeLeft = 0;
    PlayerGuideManager::Instance().OnGameLose();
    if (const Tile* bomb = board.GetTile(board.MapBoomId))
        BoardView::Get().UpgradePos(bomb->X, bomb->Y);
    // The revive offer waits for this callback, so it does not cover the explosion.
    BoardView::Get().PlayBoomAni([this] { OnBoomAniEnd(); });
    Messenger::Broadcast(MsgDefine::PropStageInfo);
}

void MapManager::OnBoomAniEnd()
{
    ModelViews::Get().OpenReviveOffer(GameSettlementEnum::Lose_Boom);
}
