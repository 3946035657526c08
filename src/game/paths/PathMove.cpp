/*
 * Moves game objects along baked routes or straight lines, one step per frame in a coroutine.
 * PathLoader hands out shared, cached routes; PathMove::Move fetches one through Begin, works out
 * how to scale and turn it, and starts MoveRoutine, which advances a distance that PlaceAt turns
 * into a position. StraightMove needs no route and steps towards its target directly. The end
 * callback runs after the object has been put on its final place.
 */
#include "game/paths/PathMove.h"

#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/resources/ResourceStore.h"
#include "game/infra/Dbg.h"

namespace PathMaker {
namespace {
constexpr float Deg = 180.0f / std::numbers::pi_v<float>;

float AngleOf(engine::Vec3 v) { return std::atan2(v.y, v.x) * Deg; }

// A step without movement in x or y keeps the old angle; atan2(0, 0) would turn the object to 0
// degrees.
void FaceTowards(engine::Transform& t, engine::Vec3 from, engine::Vec3 to)
{
    const engine::Vec3 d = to - from;
    if (d.x != 0 || d.y != 0)
        t.localEulerAngles.z = AngleOf(d);
}
}  // namespace

std::map<std::string, std::shared_ptr<const PathInfo>>& PathLoader::cache()
{
    static std::map<std::string, std::shared_ptr<const PathInfo>> c;
    return c;
}

void PathLoader::ClearCache() { cache().clear(); }

void PathLoader::Put(const PathInfo& info) { cache()[info.name] = std::make_shared<const PathInfo>(info); }

// The bare name is tried before .txt and .json, and the first hit wins. Failures are not cached,
// so a later call looks again.
std::shared_ptr<const PathInfo> PathLoader::Load(const std::string& name)
{
    if (auto it = cache().find(name); it != cache().end())
        return it->second;
    std::shared_ptr<engine::TextAsset> text;
    for (const char* ext : {"", ".txt", ".json"})
        if (!text)
            text = engine::ResourceStore::Load<engine::TextAsset>("Jsons/" + name + ext);
    if (!text) {
        Dbg::LogError("PathLoader: no route " + name);
        return nullptr;
    }
    std::string error;
    auto info = FromJson(text->text(), error);
    if (!info) {
        Dbg::LogError("PathLoader: route " + name + " is malformed: " + error);
        return nullptr;
    }
    auto shared = std::make_shared<const PathInfo>(std::move(*info));
    cache()[name] = shared;
    return shared;
}

// False means no route: Move then returns without starting a routine, and end is not called.
bool PathMove::Begin(std::function<void()> end, const std::string& name, float speed, float acceleration,
                     bool rotate, bool loops)
{
    moving = true;
    path = PathLoader::Load(name);
    onEnd = std::move(end);
    autoRotate = rotate;
    loop = loops;
    (void)speed;
    (void)acceleration;
    if (!path)
        moving = false;  // nothing to move along (Load has logged the name)
    return path != nullptr;
}

void PathMove::Move(std::function<void()> end, engine::Vec3 targetPos, const std::string& name, float speed,
                    float acceleration, bool rotate, bool loops)
{
    if (!Begin(std::move(end), name, speed, acceleration, rotate, loops))
        return;
    // The line from the first waypoint to the target point is laid onto the line from the object
    // to targetPos. A route direction of (10, 0) and a wanted one of (0, 20) give scale 2 and
    // rotation 90.
    const engine::Vec3 routeDir = path->targetPoint - path->waypoints.front().pos;
    const engine::Vec3 wanted = targetPos - Transform().position();
    const float routeLen = routeDir.Length();
    scale = routeLen > 0 ? wanted.Length() / routeLen : 1.0f;
    rotation = routeLen > 0 && wanted.Length() > 0 ? AngleOf(wanted) - AngleOf(routeDir) : 0.0f;
    StartRoutine(MoveRoutine(speed, acceleration), "PathMove");
}

void PathMove::Move(std::function<void()> end, const std::string& name, float speed, float acceleration, bool rotate,
                    bool loops)
{
    if (!Begin(std::move(end), name, speed, acceleration, rotate, loops))
        return;
    // Both may still hold the values of an earlier move to a target.
    scale = 1;
    rotation = 0;
    StartRoutine(MoveRoutine(speed, acceleration), "PathMove");
}

engine::Vec3 PathMove::Turned(engine::Vec3 v) const
{
    const float r = rotation / Deg;
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r), v.z};
}

// d is counted in unscaled route units, so scale changes the speed on screen, not the duration.
// With totalDist 10, a constant speed of 4 and frames of 1 s, d goes 4, 8, 12: the third step
// reaches the end, and the frame after it finishes the routine or starts the next lap at the speed
// reached by then.
engine::Routine PathMove::MoveRoutine(float speed, float acceleration)
{
    if (!moving || !path)
        co_return;
    origin = Transform().position();
    if (path->totalDist <= 0) {  // a route of one place: there at once (once, even when looping)
        co_await engine::WaitFrames(1);
        PlaceAt(1);
        co_return;
    }
    float d = 0;
    for (;;) {
        co_await engine::WaitFrames(1);
        if (d >= path->totalDist) {
            if (loop)  // the next lap starts where this one ended
                StartRoutine(MoveRoutine(speed, acceleration), "PathMove");
            co_return;
        }
        const float dt = engine::Time::deltaTime();
        d += dt * speed;
        speed += dt * acceleration;
        PlaceAt(d / path->totalDist);
    }
}

void PathMove::PlaceAt(float p)
{
    engine::Transform& t = Transform();
    if (p <= 0) {
        t.SetPosition(origin);
        return;
    }
    const auto& w = path->waypoints;
    engine::Vec3 local = w.back().pos;
    if (p >= 1) {
        const engine::Vec3 at = origin + Turned(path->endpoint) * scale;
        // Must come before SetPosition, since the direction is taken from the old position.
        if (autoRotate)
            FaceTowards(t, t.position(), at);
        t.SetPosition(at);
        if (onEnd)
            onEnd();
        return;
    }
    // A progress equal to an inner waypoint's belongs to the segment it starts.
    for (size_t k = 0; k + 1 < w.size(); ++k)
        if (w[k].progress <= p && p < w[k + 1].progress) {
            // The half-open test rules out a zero divisor. Between progress 0.2 at x = 2 and 0.6
            // at x = 10, p = 0.3 gives s = 0.25 and x = 4.
            const float s = (p - w[k].progress) / (w[k + 1].progress - w[k].progress);
            local = w[k].pos + (w[k + 1].pos - w[k].pos) * s;
            break;
        }
    const engine::Vec3 at = origin + Turned(local) * scale;
    if (autoRotate)
        FaceTowards(t, t.position(), at);
    t.SetPosition(at);
}

void StraightMove::Move(std::function<void()> end, engine::Vec3 targetPos, float speed, float acceleration,
                        bool rotate, bool loops)
{
    onEnd = std::move(end);
    autoRotate = rotate;
    loop = loops;
    StartRoutine(MoveRoutine(targetPos, speed, acceleration), "StraightMove");
}

// Distance is measured from start, so a long step cannot miss the target: with length 10 and steps
// of 4 the object gets to 12, passes the test and is set back onto the target. The steps leave z
// alone; it changes in that last placement. With loop set the test is off, and the object keeps
// going without calling onEnd.
engine::Routine StraightMove::MoveRoutine(engine::Vec3 target, float speed, float acceleration)
{
    engine::Transform& t = Transform();
    const engine::Vec3 start = t.position();
    const engine::Vec3 offset{target.x - start.x, target.y - start.y, 0};
    const float length = offset.Length();
    const engine::Vec3 dir = length > 0 ? offset * (1.0f / length) : engine::Vec3{};
    if (length > 0)
        t.localEulerAngles.z = AngleOf(dir);
    for (;;) {
        co_await engine::WaitFrames(1);
        const float dt = engine::Time::deltaTime();
        t.SetPosition(t.position() + dir * (speed * dt));
        speed += acceleration * dt;
        // A target where the object already stands is reached at once.
        if (!loop && (length <= 0 || (t.position() - start).Length() > length)) {
            t.SetPosition(target);
            if (onEnd)
                onEnd();
            co_return;
        }
    }
}

}  // namespace PathMaker
