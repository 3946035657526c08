// GameViewManager presents the board: one tile item per cell of the bordered board in the
// stage's tile list, taps on those items turned into tile selections, and every board
// animation the board logic asks for (selection, clearing, sliding, bomb, hammer, themes), plus
// the time display, the star bar and the once-a-second prop reminder. Without a bound stage
// (rules-only tests) it still keeps the selection and answers taps from the board model.
// Holds Handles to UI objects it does not own. A manager under the persistent root; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "game/core/Singletons.h"

namespace GameStage {
class GUI_GameStage;
class GUI_TileCom;
class GUI_TileItemCom;
class GUI_StageTopCom;
class GUI_StageBottomCom;
class GUI_StarCom;
class GUI_HarmmerCom;
}  // namespace GameStage
namespace uikit {
class GList;
class GComponent;
class GObject;
}  // namespace uikit
class Tile;

class GameViewManager : public SingletonManager<GameViewManager> {
public:
    static constexpr int32_t Never = std::numeric_limits<int32_t>::max();

    // --- binding ---
    void OnViewInit(GameStage::GUI_GameStage& gameStageCom);
    void OnViewDispose() {}
    bool Bound() const { return tileList.Alive(); }

    // --- board ---
    void BuildMap();
    void InitLevelData();
    GameStage::GUI_TileItemCom* TileCom(int32_t x, int32_t y) const;
    GameStage::GUI_TileItemCom* TileCom(float x, float y) const
    {
        return TileCom(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
    void UpgradeMapView() { UpgradeMap(); }
    void UpgradeMap();
    void UpgradePos(int32_t x, int32_t y);
    void SetItemComInfo(GameStage::GUI_TileItemCom& item, const Tile* tile);

    // --- taps and selection ---
    // A tap on the tile item of cell (x, y): through the UI root when the stage is bound (as a
    // finger makes it), straight into the selection (ControlManager's) otherwise.
    void OnTileClick(int32_t x, int32_t y);
    // Whether a tap on (x, y) reaches the board (a tile the tutorial locks takes none).
    bool ItemTouchable(int32_t x, int32_t y) const;
    void ClearSelection();
    void LinkSuccess() { ClearSelection(); }
    void LinkFailed();
    int32_t SelectedIndex() const;
    int32_t SelectedValue() const;
    // The selection's looks, as ControlManager asks for them (through BoardView).
    void OnSelectionMoved(int32_t x, int32_t y, bool animate);
    void OnSelectionKept(int32_t index);
    void OnSelectionCleared();
    void ShakeBoard();

    // --- animations ---
    void ShowClearEffect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int effect);
    void OnMapAni();
    void MaskSwitch(bool on);
    void PlayThemeAni();
    void PlayBoomAni(const std::function<void()>& done);
    void HarmmerStart();
    void HarmmerAni();

    // --- top bar ---
    void OnTimeInfo();
    void OnProgressInfo(float duration);

    // --- the prop reminder (read by tests) ---
    int32_t HintIdleCount() const { return hintIdleCount; }
    int32_t ShuffleIdleCount() const { return shuffleIdleCount; }
    int32_t BombIdleCount() const { return bombIdleCount; }

    // Layout arithmetic of the board, shared with tests: cell size, list size and gap for
    // a board area and the real row and column counts.
    struct Layout {
        float cell = 0;
        float width = 0, height = 0;
        int gap = 0;
    };
    static Layout ComputeLayout(float areaWidth, float areaHeight, int32_t rows, int32_t columns);

    // A point of a tile item's Pos (its cell centre) in another object's space.
    engine::Vec2 CellCentreIn(int32_t x, int32_t y, const uikit::GObject& space) const;

    GameStage::GUI_TileCom* TileComponent() const { return tileCom.Get(); }
    GameStage::GUI_StageTopCom* TopComponent() const { return topCom.Get(); }
    GameStage::GUI_StageBottomCom* BottomComponent() const { return bottomCom.Get(); }

private:
    void OnItemClicked(uikit::GObject& item);
    void LayoutTileList();
    void CreateTileItems();
    void PlayDisplayAni();
    void RefreshCell(int32_t x, int32_t y);
    void PlaySelectAni();
    void PlayCancelAni();
    void PlayClearAni(int32_t x, int32_t y);
    void ResetIdleCounts();
    engine::Routine PropIdleLoop();
    void FlyHammer(GameStage::GUI_HarmmerCom* hammer, int32_t x, int32_t y);
    void PlaceOnCell(uikit::GObject& obj, int32_t x, int32_t y);
    int32_t Columns() const;

    engine::Handle<GameStage::GUI_TileCom> tileCom;
    engine::Handle<uikit::GList> tileList;
    engine::Handle<GameStage::GUI_StageTopCom> topCom;
    engine::Handle<GameStage::GUI_StageBottomCom> bottomCom;
    engine::Handle<GameStage::GUI_HarmmerCom> hammer1, hammer2;
    engine::Handle<uikit::GComponent> clearEffect1, clearEffect2;
    std::vector<engine::Handle<GameStage::GUI_TileItemCom>> tileItems;  // [y * columns + x]
    int32_t itemColumns = 0, itemRows = 0;
    std::vector<engine::Handle<GameStage::GUI_StarCom>> starComs;
    engine::Handle<GameStage::GUI_TileItemCom> selectedItem;
    engine::Subscription itemClicks;
    int32_t hintIdleCount = Never, shuffleIdleCount = Never, bombIdleCount = 0;
    bool idleLoopStarted = false, hintUnlocked = false, shuffleUnlocked = false;
};
