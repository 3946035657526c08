/*
 * Moves values between an object and its table of page values. CaptureDefault stores the object's
 * present state as the fallback; Apply later looks up the controller's selected page and writes
 * the result back through the object's setters. Both use the same slots of GearValue for a given
 * kind, so the two switches must stay in step.
 */
#include "uikit/Gears.h"

#include <algorithm>

#include "uikit/Controller.h"
#include "uikit/GObject.h"
#include "uikit/package/PackageModel.h"

namespace uikit {

namespace {
engine::Color FromRgba(uint32_t v)
{
    return engine::Color::FromHex(v, true);
}
std::string ToHex(engine::Color c)
{
    char buf[16];
    // Clamping first keeps a channel within two hex digits, and adding 0.5 rounds: 0.5 becomes 128
    // and prints as 80.
    auto b = [](float f) { return static_cast<unsigned>(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f); };
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b(c.r), b(c.g), b(c.b), b(c.a));
    return buf;
}
}  // namespace

void GearBase::CaptureDefault()
{
    switch (static_cast<GearKind>(kind)) {
    case GearKind::Display: break;
    case GearKind::XY: defaultValue = {owner.x(), owner.y(), 0, 0, {}}; break;
    case GearKind::Size: defaultValue = {owner.width(), owner.height(), owner.scaleX(), owner.scaleY(), {}}; break;
    case GearKind::Look:
        // The two flags travel as 1 or 0 in c and d; Apply turns them back by testing against
        // zero.
        defaultValue = {owner.alpha(), owner.rotation(), owner.grayed() ? 1.0f : 0.0f, owner.touchable() ? 1.0f : 0.0f, {}};
        break;
    case GearKind::Color: defaultValue.text = ToHex(owner.color()); break;
    case GearKind::Text: defaultValue.text = owner.text(); break;
    case GearKind::Icon: defaultValue.text = owner.icon(); break;
    }
}

bool GearBase::Connected() const
{
    // Without a controller the object shows; with one, an empty displayPages hides it on every
    // page.
    if (!controller)
        return true;
    return std::find(displayPages.begin(), displayPages.end(), controller->selectedIndex()) != displayPages.end();
}

GearValue GearBase::Current() const
{
    if (controller) {
        auto it = values.find(controller->selectedIndex());
        if (it != values.end())
            return it->second;
    }
    return defaultValue;
}

void GearBase::Apply()
{
    owner.gearLocked = true;
    const GearValue v = Current();
    switch (static_cast<GearKind>(kind)) {
    case GearKind::Display:
        owner.internalVisible = Connected();
        break;
    case GearKind::XY:
        // Tweens only on stage. The earlier tween of the same property is killed first, so that
        // two don't write the position together.
        if (tweenDuration > 0 && owner.onStage()) {
            GTween::Kill(&owner, false, TweenProp::XY);
            owner.TweenMove({v.a, v.b}, tweenDuration).SetEase(ease);
        } else {
            owner.SetPosition(v.a, v.b);
        }
        break;
    case GearKind::Size:
        if (tweenDuration > 0 && owner.onStage()) {
            GTween::Kill(&owner, false, TweenProp::Size);
            owner.TweenResize({v.a, v.b}, tweenDuration).SetEase(ease);
        } else {
            owner.SetSize(v.a, v.b);
        }
        // Scale is set at once, even while the size is still tweening.
        owner.SetScale(v.c, v.d);
        break;
    case GearKind::Look:
        owner.SetAlpha(v.a);
        owner.SetRotation(v.b);
        owner.SetGrayed(v.c != 0);
        owner.SetTouchable(v.d != 0);
        break;
    case GearKind::Color: {
        uint32_t c = 0;
        if (pkg::ParseColor(v.text, c))
            owner.SetColor(FromRgba(c));
        break;
    }
    case GearKind::Text: owner.SetText(v.text); break;
    case GearKind::Icon: owner.SetIcon(v.text); break;
    }
    owner.gearLocked = false;
}

}  // namespace uikit
