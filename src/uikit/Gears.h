// Gears: what a child shows on each page of one of its component's controllers — its
// visibility, position, size/scale, look (alpha, rotation, grayed, touchable), colour, text
// or icon. A page without a value of its own shows the object's default (its value when
// the gear was made, or the package's default). Owned by the object.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "uikit/Ease.h"

namespace uikit {

class GObject;
class Controller;

struct GearValue {
    float a = 0, b = 0, c = 0, d = 0;
    std::string text;
};

class GearBase {
public:
    GearBase(GObject& o, int k) : kind(k), owner(o) {}
    Controller* controller = nullptr;
    int kind;  // GearKind
    std::vector<int> displayPages;       // display gear
    std::map<int, GearValue> values;     // page index → value
    GearValue defaultValue;
    float tweenDuration = 0;
    EaseType ease = EaseType::QuadOut;

    // Reads the object's current value as the default.
    void CaptureDefault();
    // Puts the page's value on the object.
    void Apply();
    // True when the display gear shows the object on the current page.
    bool Connected() const;

private:
    GearValue Current() const;
    GObject& owner;
};

}  // namespace uikit
