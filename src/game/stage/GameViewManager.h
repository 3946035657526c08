// Stand-in for the board presentation until the game-stage view lands. It keeps what is not
// drawing — the tap handling that turns a tap on a cell into a tile selection, and the
// selection it remembers — and does nothing for the operations that would draw or animate,
// because no stage component is bound in this build. A scene singleton; main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "game/core/Singletons.h"

class GameViewManager : public SceneSingleton<GameViewManager> {
public:
    // A tap on cell (x, y) of the board, as a finger on the tile's item makes it.
    void OnTileClick(int32_t x, int32_t y);
    // Whether a tap on (x, y) reaches the board (a tile the tutorial locks takes none).
    bool ItemTouchable(int32_t x, int32_t y) const;

    void BuildMap();
    void InitLevelData() {}
    void UpgradeMapView() {}
    void UpgradeMap() {}
    void UpgradePos(int32_t /*x*/, int32_t /*y*/) {}
    void ClearSelection();
    void LinkSuccess() { ClearSelection(); }
    void LinkFailed() { ClearSelection(); }
    void ShowClearEffect(int32_t /*x1*/, int32_t /*y1*/, int32_t /*x2*/, int32_t /*y2*/, int /*effect*/) {}
    void OnMapAni() { ClearSelection(); }
    void MaskSwitch(bool /*on*/) {}
    void PlayThemeAni() {}
    // No explosion effect to wait for without a stage: done runs at once.
    void PlayBoomAni(const std::function<void()>& done)
    {
        if (done)
            done();
    }
    void HarmmerStart() {}
    void HarmmerAni() {}
    void OnTimeInfo() {}
    void OnProgressInfo(float /*duration*/) {}

    int32_t SelectedIndex() const { return selectedIndex; }

private:
    int32_t selectedIndex = -1;
    int32_t selectedValue = -1;
};
