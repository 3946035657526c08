// Relations of an object to its parent: when the parent is resized, the object keeps its
// distance to the chosen edges or centres, or stretches with it. This keeps a layout whole
// on screens of another aspect ratio. Owned by the object.
#pragma once

#include <string>
#include <vector>

namespace uikit {

class GObject;

enum class RelationType : int {
    Left_Left = 0, Left_Center = 1, Left_Right = 2, Center_Center = 3, Right_Left = 4, Right_Center = 5,
    Right_Right = 6, Top_Top = 7, Top_Middle = 8, Top_Bottom = 9, Middle_Middle = 10, Bottom_Top = 11,
    Bottom_Middle = 12, Bottom_Bottom = 13, Width = 14, Height = 15, LeftExt_Left = 16, LeftExt_Right = 17,
    RightExt_Left = 18, RightExt_Right = 19, TopExt_Top = 20, TopExt_Bottom = 21, BottomExt_Top = 22,
    BottomExt_Bottom = 23, Size = 24,
};

// "left-left", "width-width", "size", ...; false when unknown.
bool ParseRelation(const std::string& side, RelationType& out);

class Relations {
public:
    explicit Relations(GObject& owner) : owner(owner) {}
    void Add(RelationType t);
    void Remove(RelationType t);
    bool Has(RelationType t) const;
    bool Empty() const { return types.empty(); }
    void Clear() { types.clear(); }
    // The parent changed size by (dw, dh).
    void OnParentResized(float dw, float dh);

private:
    GObject& owner;
    std::vector<RelationType> types;
};

}  // namespace uikit
