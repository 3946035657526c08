// Shared helpers on engine types: re-parenting, rotation setters, and calendar day and month
// numbers. Stateless; main thread only (they touch scene objects).
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"

// A moment as a wall clock shows it, with no time zone attached (local or UTC, as the caller
// took it), to the millisecond.
using DateTime = std::chrono::local_time<std::chrono::milliseconds>;

// A rectangular UI transform: a component carrying an anchored position (the UI toolkit and
// the effects provide such components).
template <class R>
concept RectTransformLike = std::derived_from<R, engine::Component> && requires(R& r) {
    r.anchoredPosition = engine::Vec2{};
};

class Extensions {
public:
    // Re-parents child under parent. With reset the child's local position becomes zero, its
    // scale one and its local rotation zero (its world placement is not kept); without reset
    // its world placement is kept.
    static void ResetParent(engine::Transform& child, engine::Transform& parent, bool reset);

    // As above for a rectangular UI transform: reset zeroes the anchored position instead of
    // the local position.
    template <RectTransformLike R>
    static void ResetParent(R& child, engine::Transform& parent, bool reset)
    {
        engine::Transform& t = child.transform();
        t.SetParent(&parent, !reset);
        if (!reset)
            return;
        child.anchoredPosition = engine::Vec2{};
        t.localScale = engine::Vec3::One();
        t.localEulerAngles = engine::Vec3::Zero();
    }

    // Replace one of the local rotation angles (degrees), keeping the other two.
    static void SetLocalEulerAngleX(engine::Transform& t, float degrees);
    static void SetLocalEulerAngleY(engine::Transform& t, float degrees);
    static void SetLocalEulerAngleZ(engine::Transform& t, float degrees);

    // Cash in cents as text in the current language's decimal form (English: 2000 → "20",
    // 2050 → "20.5", 2005 → "20.05"; Indonesia × 100; Russian × 0.75), with the language's "$"
    // entry in front when withSymbol.
    static std::string ToCashString(int32_t cents, bool withSymbol);

    // Whole days from 1970-01-01 00:00 to the moment as written (no time-zone conversion),
    // the fraction dropped: a local date at 00:00 gives its local day number; 1970-01-01 is 0.
    static int32_t DaySince1970(DateTime dateTime);
    // year × 12 + month − 23640: January 1970 is 1.
    static int32_t MonthSince1970(DateTime dateTime);
};
