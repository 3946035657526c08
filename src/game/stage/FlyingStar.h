// One pooled star that flies from a cell (or the timer) to the star bar. Its image is a child
// of the board component, which owns it; the star holds a Handle. Flights are the toolkit's
// tweens on the image, so they end with it. Main thread only.
#pragma once

#include <functional>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "uikit/GObject.h"

namespace GameStage {
class GUI_StageTopCom;
class GUI_TileItemCom;
}  // namespace GameStage

class FlyingStar {
public:
    explicit FlyingStar(uikit::GComponent& tileCom);

    engine::Handle<uikit::GObject> StarImg;
    bool Flying() const { return flying; }
    void Use() { flying = true; }

    // From the item's cell centre to the star bar's last star, after the stay time; scores 1.
    float StartFly(GameStage::GUI_StageTopCom& topCom, GameStage::GUI_TileItemCom& item);
    // Tutorial flight: stays on the cell, then "arrives" in 0.01 s; scores 1.
    float StartFly(GameStage::GUI_TileItemCom& item);
    // The win bonus: from near the source object (the timer's centre) to the star bar; no score.
    // Returns the flight time plus the stay time.
    float StartFly(GameStage::GUI_StageTopCom& topCom, const uikit::GObject& source);
    void Reset();

private:
    float Fly(engine::Vec2 from, engine::Vec2 to, float minDuration, bool scores);
    bool flying = false;
};
