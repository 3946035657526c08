/*
 * Computes points on quadratic curves and moves a scene object along one, frame by frame. Move()
 * stores the path and restarts the clock; Update() waits out the delay, then places the object
 * until it arrives.
 */
#include "game/effects/Bezier.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace CurveUtils {

engine::Vec3 GetBezierPoint(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, float t)
{
    const float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
}

std::vector<engine::Vec3> GetBezierPoints(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, int count)
{
    std::vector<engine::Vec3> out;
    // A count of 4 gives t = 0, 0.25, 0.5 and 0.75; zero or less gives an empty list.
    for (int i = 0; i < count; ++i)
        out.push_back(GetBezierPoint(p0, p1, p2, static_cast<float>(i) / static_cast<float>(count)));
    return out;
}

}  // namespace CurveUtils

void BezierMove::Move(float d, engine::Vec3 start, engine::Vec3 c, engine::Vec3 end, std::function<void()> done,
                      float wait)
{
    duration = d;
    startPoint = start;
    center = c;
    endPoint = end;
    onEnd = std::move(done);
    delay = wait;
    elapsed = 0;
    progress = 0;
    moving = true;
}

void BezierMove::Update()
{
    if (!moving)
        return;
    elapsed += engine::Time::deltaTime();
    if (elapsed <= delay)
        return;
    // With delay 0.5 and duration 2, elapsed 1.5 gives t = 0.5. A duration of zero or less ends
    // the move at once.
    const float t = duration > 0 ? (elapsed - delay) / duration : 1.0f;
    progress = t;
    if (t < 1) {
        transform().SetPosition(CurveUtils::GetBezierPoint(startPoint, center, endPoint, t));
        return;
    }
    // The last frame can overshoot t = 1, so the end point is set exactly.
    transform().SetPosition(endPoint);
    moving = false;
    if (auto done = std::move(onEnd))
        done();
    DestroySelf();
}
