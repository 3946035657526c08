// Quadratic Bézier curves and a mover along one. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace CurveUtils {
// (1 − t)² p0 + 2t(1 − t) p1 + t² p2.
engine::Vec3 GetBezierPoint(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, float t);
// count points at t = i ÷ count, i = 0 … count − 1 (p2 itself is not included).
std::vector<engine::Vec3> GetBezierPoints(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, int count);
}  // namespace CurveUtils

// Moves its object along a quadratic Bézier after a delay; at the end it stands on the end
// point, calls onEnd and removes itself (the object stays).
class BezierMove : public engine::Component {
public:
    float progress = 0;
    void Move(float duration, engine::Vec3 start, engine::Vec3 center, engine::Vec3 end, std::function<void()> onEnd,
              float delay = 0);
    void Update() override;

private:
    bool moving = false;
    float elapsed = 0, duration = 1, delay = 0;
    engine::Vec3 startPoint, center, endPoint;
    std::function<void()> onEnd;
};
