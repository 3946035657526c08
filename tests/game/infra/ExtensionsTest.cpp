/*
 * Covers small helpers for transforms and dates. Reparenting is tested in its two modes: with
 * reset the child's local placement is cleared, without it the child stays where it was on screen.
 * The date helpers are given calendar times directly, so neither the clock nor the time zone plays
 * a part.
 */
#include <gtest/gtest.h>

#include "engine/World.h"
#include "game/infra/Extensions.h"

using namespace std::chrono;

namespace {
// Has a nonzero default position, so that both zeroing it and leaving it alone can be noticed.
struct Rect : engine::Component {
    engine::Vec2 anchoredPosition{30, 40};
};

// Builds a local time from calendar parts, with the time of day defaulting to midnight. The values
// are added up without any zone conversion.
DateTime At(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return DateTime(local_days(year(y) / month(m) / day(d)).time_since_epoch() + hours(hour) + minutes(minute) +
                    seconds(second) + milliseconds(ms));
}
}  // namespace

TEST(Extensions, ResetParentWithResetZeroesThePlacementWithoutItKeepsTheWorldPlacement)
{
    engine::World w;
    auto& parent = w.CreateObject("parent");
    // Moved, scaled and turned, so keeping the child's world placement requires new local values;
    // a parent at the origin would hide a mistake.
    parent.transform().localPosition = {100, 200, 0};
    parent.transform().localScale = {2, 2, 1};
    parent.transform().localEulerAngles = {0, 0, 90};

    auto& reset = w.CreateObject("reset");
    reset.transform().localPosition = {5, 6, 7};
    reset.transform().localScale = {3, 3, 3};
    reset.transform().localEulerAngles = {10, 20, 30};
    Extensions::ResetParent(reset.transform(), parent.transform(), true);
    EXPECT_EQ(reset.parent(), &parent);
    EXPECT_EQ(reset.transform().localPosition, engine::Vec3::Zero());
    EXPECT_EQ(reset.transform().localScale, engine::Vec3::One());
    EXPECT_EQ(reset.transform().localEulerAngles, engine::Vec3::Zero());

    auto& kept = w.CreateObject("kept");
    kept.transform().localPosition = {50, 60, 0};
    Extensions::ResetParent(kept.transform(), parent.transform(), false);
    EXPECT_EQ(kept.parent(), &parent);
    EXPECT_NEAR(kept.transform().position().x, 50, 1e-3);
    EXPECT_NEAR(kept.transform().position().y, 60, 1e-3);
    // The parent is turned by 90 degrees, so the child's local angle must have made up for it.
    EXPECT_NEAR(kept.transform().WorldRotationZ(), 0, 1e-3);
}

TEST(Extensions, ResetParentOfARectTransformZeroesItsAnchoredPosition)
{
    engine::World w;
    auto& parent = w.CreateObject("parent");
    auto& child = w.CreateObject("child");
    child.transform().localPosition = {1, 2, 3};
    child.transform().localScale = {4, 4, 4};
    auto& rect = child.AddComponent<Rect>();
    Extensions::ResetParent(rect, parent.transform(), true);
    EXPECT_EQ(child.parent(), &parent);
    // For a Rect the anchored position is cleared along with the scale, which was 4 before.
    EXPECT_EQ(rect.anchoredPosition, engine::Vec2{});
    EXPECT_EQ(child.transform().localScale, engine::Vec3::One());

    auto& other = w.CreateObject("other").AddComponent<Rect>();
    Extensions::ResetParent(other, parent.transform(), false);
    EXPECT_EQ(other.anchoredPosition, (engine::Vec2{30, 40}));  // kept
}

TEST(Extensions, RotationSettersReplaceOneAngle)
{
    engine::World w;
    auto& t = w.CreateObject("o").transform();
    t.localEulerAngles = {1, 2, 3};
    Extensions::SetLocalEulerAngleX(t, 45);
    EXPECT_EQ(t.localEulerAngles, (engine::Vec3{45, 2, 3}));
    Extensions::SetLocalEulerAngleY(t, -90);
    // The angle is stored as given: -90 is not wrapped to 270, and the other two angles stay.
    EXPECT_EQ(t.localEulerAngles, (engine::Vec3{45, -90, 3}));
    Extensions::SetLocalEulerAngleZ(t, 180);
    EXPECT_EQ(t.localEulerAngles, (engine::Vec3{45, -90, 180}));
}

TEST(Extensions, DayAndMonthNumbersCountFrom1970AsWritten)
{
    struct Case {
        DateTime at;
        int32_t day;
        int32_t month;
    };
    // The month is (year - 1970) × 12 + month: February 2000 gives 30 × 12 + 2 = 362, December
    // 1969 gives -12 + 12 = 0. The day is a fraction cut toward zero, so noon on 1969-12-31, at
    // -0.5, becomes 0, while midnight of that day is exactly -1. Rounding down would give -1 for
    // both.
    const Case cases[] = {
        {At(1970, 1, 1), 0, 1},
        {At(1970, 1, 1, 23, 59, 59, 999), 0, 1},
        {At(1970, 1, 2), 1, 1},
        {At(1970, 12, 31, 12), 364, 12},
        {At(2000, 2, 29, 6), 11016, 362},
        {At(2026, 12, 23), 20810, 684},
        {At(1969, 12, 31, 12), 0, 0},  // half a day before: the fraction is dropped
        {At(1969, 12, 31), -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Extensions::DaySince1970(c.at), c.day);
        EXPECT_EQ(Extensions::MonthSince1970(c.at), c.month);
    }
}
