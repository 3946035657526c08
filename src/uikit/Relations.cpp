/*
 * Turns a parent's size change into a new box for the owner. OnParentResized starts from the
 * owner's current position and size, lets each stored relation add its share of the change, and
 * writes the box back once. It then shifts the values held by the XY and Size gears by the same
 * movement. Since it works in deltas, the result depends on where the owner stands at the time of
 * the call, not on a stored layout.
 */
#include "uikit/Relations.h"

#include <algorithm>
#include <map>

#include "uikit/GObject.h"
#include "uikit/Gears.h"

namespace uikit {

bool ParseRelation(const std::string& side, RelationType& out)
{
    // Built once, on the first call. Names must match exactly, and out keeps its old value when
    // the lookup fails.
    static const std::map<std::string, RelationType> names = {
        {"left-left", RelationType::Left_Left}, {"left-center", RelationType::Left_Center},
        {"left-right", RelationType::Left_Right}, {"center-center", RelationType::Center_Center},
        {"right-left", RelationType::Right_Left}, {"right-center", RelationType::Right_Center},
        {"right-right", RelationType::Right_Right}, {"top-top", RelationType::Top_Top},
        {"top-middle", RelationType::Top_Middle}, {"top-bottom", RelationType::Top_Bottom},
        {"middle-middle", RelationType::Middle_Middle}, {"bottom-top", RelationType::Bottom_Top},
        {"bottom-middle", RelationType::Bottom_Middle}, {"bottom-bottom", RelationType::Bottom_Bottom},
        {"width-width", RelationType::Width}, {"height-height", RelationType::Height},
        {"leftext-left", RelationType::LeftExt_Left}, {"leftext-right", RelationType::LeftExt_Right},
        {"rightext-left", RelationType::RightExt_Left}, {"rightext-right", RelationType::RightExt_Right},
        {"topext-top", RelationType::TopExt_Top}, {"topext-bottom", RelationType::TopExt_Bottom},
        {"bottomext-top", RelationType::BottomExt_Top}, {"bottomext-bottom", RelationType::BottomExt_Bottom},
        {"size", RelationType::Size},
    };
    auto it = names.find(side);
    if (it == names.end())
        return false;
    out = it->second;
    return true;
}

void Relations::Add(RelationType t)
{
    // A relation stored twice would add its delta twice in OnParentResized, so a duplicate is
    // dropped.
    if (!Has(t))
        types.push_back(t);
}

void Relations::Remove(RelationType t)
{
    std::erase(types, t);
}

bool Relations::Has(RelationType t) const
{
    return std::find(types.begin(), types.end(), t) != types.end();
}

void Relations::OnParentResized(float dw, float dh)
{
    float x = owner.x(), y = owner.y(), w = owner.width(), h = owner.height();
    // A pivot used as anchor shifts the box by the pivot's share of a size change.
    for (RelationType t : types) {
        switch (t) {
        // These follow the parent's left or top edge, which stays at the origin of the child's
        // coordinates, so nothing changes.
        case RelationType::Left_Left:
        case RelationType::Right_Left:
        case RelationType::Top_Top:
        case RelationType::Bottom_Top:
        case RelationType::LeftExt_Left:
        case RelationType::RightExt_Left:
        case RelationType::TopExt_Top:
        case RelationType::BottomExt_Top:
            break;
        case RelationType::Left_Center:
        case RelationType::Center_Center:
        case RelationType::Right_Center:
            // The parent's centre moves by half the growth: 100 wider shifts x by 50.
            x += dw / 2;
            break;
        case RelationType::Left_Right:
        case RelationType::Right_Right:
            x += dw;
            break;
        case RelationType::Top_Middle:
        case RelationType::Middle_Middle:
        case RelationType::Bottom_Middle:
            y += dh / 2;
            break;
        case RelationType::Top_Bottom:
        case RelationType::Bottom_Bottom:
            y += dh;
            break;
        case RelationType::Width:
            w += dw;
            break;
        case RelationType::Height:
            h += dh;
            break;
        case RelationType::Size:
            w += dw;
            h += dh;
            break;
        case RelationType::LeftExt_Right:
            // The left edge moves while the right edge stays: with dw 100, x 10 and w 300 become
            // 110 and 200, and both pairs end at 310.
            x += dw;
            w -= dw;
            break;
        case RelationType::RightExt_Right:
            w += dw;
            break;
        case RelationType::TopExt_Bottom:
            y += dh;
            h -= dh;
            break;
        case RelationType::BottomExt_Bottom:
            h += dh;
            break;
        }
    }
    if (owner.pivotAsAnchor()) {
        // With pivotX 0.5 and 100 more width, x grows by 50, which leaves the box's left edge
        // where it was.
        x += (w - owner.width()) * owner.pivotX();
        y += (h - owner.height()) * owner.pivotY();
    }
    // Taken before the setters run, because they compare with the owner's old box. The size delta
    // uses the clamped size: a width of 80 with dw -100 ends at 0, so dW is -80.
    const float dx = x - owner.x(), dy = y - owner.y();
    const float dW = std::max(0.0f, w) - owner.width(), dH = std::max(0.0f, h) - owner.height();
    owner.SetSize(std::max(0.0f, w), std::max(0.0f, h), true);
    owner.SetPosition(x, y);
    // Page values of gears move with the layout, so a page change keeps the adaptation.
    if (auto* g = owner.GetGear(GearKind::XY)) {
        g->defaultValue.a += dx;
        g->defaultValue.b += dy;
        for (auto& [page, v] : g->values) {
            v.a += dx;
            v.b += dy;
        }
    }
    if (auto* g = owner.GetGear(GearKind::Size)) {
        g->defaultValue.a += dW;
        g->defaultValue.b += dH;
        for (auto& [page, v] : g->values) {
            v.a += dW;
            v.b += dH;
        }
    }
}

}  // namespace uikit
