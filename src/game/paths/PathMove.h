// Run-time side of the motion paths: PathLoader reads baked routes from the resources (cached
// by name), PathMove moves an object along one (scaled and turned so it ends on a target when
// one is given), StraightMove moves an object in a straight line. The movers' routines end with
// their objects. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "game/core/OptimizedBehaviour.h"
#include "game/paths/PathInfo.h"

namespace PathMaker {

class PathLoader {
public:
    // The route "Jsons/<name>" (".txt" or ".json" files too); nullptr, logged with the name,
    // when it is missing or malformed.
    static std::shared_ptr<const PathInfo> Load(const std::string& name);
    // Adds a route under its name (tools and tests); later loads answer it.
    static void Put(const PathInfo& info);
    static void ClearCache();

private:
    static std::map<std::string, std::shared_ptr<const PathInfo>>& cache();
};

class PathMove : public OptimizedBehaviour {
public:
    bool loop = false;
    bool Moving() const { return moving; }
    float Scale() const { return scale; }
    float RotationDegrees() const { return rotation; }

    // Along the route, scaled and turned so that its target lands on targetPos.
    void Move(std::function<void()> onEnd, engine::Vec3 targetPos, const std::string& name, float speed,
              float acceleration, bool autoRotate, bool loop);
    // Along the route as baked.
    void Move(std::function<void()> onEnd, const std::string& name, float speed, float acceleration, bool autoRotate,
              bool loop);
    // Clears moving; a routine already running carries on.
    void Stop() { moving = false; }

private:
    bool Begin(std::function<void()> onEnd, const std::string& name, float speed, float acceleration, bool autoRotate,
               bool loop);
    engine::Routine MoveRoutine(float speed, float acceleration);
    void PlaceAt(float p);
    engine::Vec3 Turned(engine::Vec3 v) const;

    std::function<void()> onEnd;
    std::shared_ptr<const PathInfo> path;
    engine::Vec3 origin;
    float scale = 1;
    float rotation = 0;  // degrees about z
    bool autoRotate = false;
    bool moving = false;
};

class StraightMove : public OptimizedBehaviour {
public:
    void Move(std::function<void()> onEnd, engine::Vec3 targetPos, float speed, float acceleration, bool autoRotate,
              bool loop);

private:
    engine::Routine MoveRoutine(engine::Vec3 target, float speed, float acceleration);
    std::function<void()> onEnd;
    bool autoRotate = false;
    bool loop = false;
};

}  // namespace PathMaker
