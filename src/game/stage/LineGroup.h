// One link's three line images (one per straight segment), pooled by LineDrawer. The images
// are children of the board component, which owns them; the group holds Handles. A group whose
// lifeTime has run out is free; a hint's group keeps its lines visible until it is taken again.
#pragma once

#include "engine/Handle.h"
#include "uikit/GObject.h"

#include <string>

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

// A hidden, untouchable picture of the GameStage package, centred on its pivot and added to
// parent (the line images and the corner marks); empty, and logged for who, when the package
// lacks it.
engine::Handle<uikit::GObject> MakeStagePicture(uikit::GComponent& parent, const std::string& itemName,
                                                const char* who);
