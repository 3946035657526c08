#include "game/stage/GameViewManager.h"

#include "game/board/ControlManager.h"
#include "game/board/MapManager.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerGuideManager.h"

bool GameViewManager::ItemTouchable(int32_t x, int32_t y) const
{
    const Tile* tile = MapManager::Instance().GetTile(x, y);
    if (!tile || tile->Value < 0)
        return true;
    const GameManager& game = GameManager::Instance();
    const PlayerGuideManager& guide = PlayerGuideManager::Instance();
    return !(game.LevelId == 1 && guide.InGameGuide() && !guide.TileCanOperate(tile->Id));
}

void GameViewManager::OnTileClick(int32_t x, int32_t y)
{
    MapManager& map = MapManager::Instance();
    if (!map.Board().InBoard(x, y) || !ItemTouchable(x, y))
        return;
    GameManager::Instance().IsPause = false;
    if (map.MapAni()) {
        ClearSelection();
        return;
    }
    const int32_t index = y * MapManager::VirtualColumNum() + x;
    const int32_t value = map.GetPosValue(x, y);
    if (value > 0) {
        if (index == selectedIndex)
            return;
        selectedIndex = index;
        selectedValue = value;
        ControlManager::Instance().OnTileSelect(x, y, value);
        return;
    }
    // An empty cell keeps the current selection.
    if (selectedIndex < 0)
        ClearSelection();
}

void GameViewManager::BuildMap()
{
    ClearSelection();
    Messenger::Broadcast(MsgDefine::PropStageInfo);
}

void GameViewManager::ClearSelection()
{
    selectedIndex = -1;
    selectedValue = -1;
    ControlManager::Instance().OnSelectClear();
}
