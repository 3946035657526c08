// One link's three line images (one per straight segment), pooled by LineDrawer. The images
// are children of the board component, which owns them; the group holds Handles. A group whose
// lifeTime has run out is free; a hint's group keeps its lines visible until it is taken again.
#pragma once

#include "engine/Handle.h"
#include "uikit/GObject.h"

namespace uikit {
class GComponent;
}

class LineGroup {
public:
    // Creates the three lines as the last children of the board component, hidden.
    explicit LineGroup(uikit::GComponent& tileCom);

    engine::Handle<uikit::GObject> line1, line2, line3;
    float lifeTime = 0;
    bool keepVisible = false;

    bool Free() const { return lifeTime <= 0; }
    void Use(bool tip);
    // Counts the life down by dt; hides the lines when it runs out (unless kept visible).
    void UpdateLife(float dt);
    void Reset();

private:
    void HideLines();
};
