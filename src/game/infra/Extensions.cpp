/*
 * Re-parents transforms, sets single rotation angles and turns moments into day and month numbers,
 * all without state of its own.
 */
#include "game/infra/Extensions.h"

void Extensions::ResetParent(engine::Transform& child, engine::Transform& parent, bool reset)
{
    // The second argument asks to keep the world placement, hence the negation; with reset the
    // local values are overwritten below anyway.
    child.SetParent(&parent, !reset);
    if (!reset)
        return;
    child.localPosition = engine::Vec3::Zero();
    child.localScale = engine::Vec3::One();
    child.localEulerAngles = engine::Vec3::Zero();
}

void Extensions::SetLocalEulerAngleX(engine::Transform& t, float degrees) { t.localEulerAngles.x = degrees; }

void Extensions::SetLocalEulerAngleY(engine::Transform& t, float degrees) { t.localEulerAngles.y = degrees; }

void Extensions::SetLocalEulerAngleZ(engine::Transform& t, float degrees) { t.localEulerAngles.z = degrees; }

int32_t Extensions::DaySince1970(DateTime dateTime)
{
    // Rounding toward zero, as a count of whole days; before 1970 that is toward the epoch.
    using namespace std::chrono;
    // 36 hours after the epoch gives 1; 12 hours before it gives 0, not -1.
    return static_cast<int32_t>(duration_cast<days>(dateTime.time_since_epoch()).count());
}

int32_t Extensions::MonthSince1970(DateTime dateTime)
{
    using namespace std::chrono;
    // Floors rather than truncates, so one millisecond before 1970 falls on 1969-12-31 and yields
    // month 0.
    year_month_day ymd{floor<days>(dateTime)};
    return static_cast<int>(ymd.year()) * 12 + static_cast<int>(static_cast<unsigned>(ymd.month())) - 23640;
}
