// Components: behaviour attached to a scene object. The world owns them through their
// object; game code holds Handles. Calls, in order: Awake (when added), Start (before the
// first per-frame step), Update (every frame while enabled and active), OnApplicationFocus,
// OnDestroy (when the object or component is destroyed, at the end of the frame).
#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Lived {
public:
    Component() = default;
    ~Component() override = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnDestroy() {}

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    World& world() const;

    bool enabled = true;
    // True when enabled and the object is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Starts a routine owned by this component: it runs now until its first wait.
    // Fails (logged, empty handle) when the object is inactive or being destroyed.
    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    // Hard kill: the routine is destroyed at its suspension point, never resumed.
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutine(const std::string& name);
    void StopAllRoutines();

    // Marks this component for destruction at the end of the frame.
    void DestroySelf();

    // Where this component takes its per-frame step: lower first, equal ones in creation order
    // (0, the default, for almost everything). Takes effect from the next frame.
    void SetUpdateOrder(int order);
    int UpdateOrder() const { return updateOrder; }
    bool IsMarkedForDestroy() const { return markedForDestroy; }

private:
    friend class GameObject;
    friend class World;
    GameObject* owner = nullptr;
    bool started = false;
    bool markedForDestroy = false;
    bool destroyed = false;
    uint64_t order = 0;  // creation order across the world
    int updateOrder = 0;
};

}  // namespace engine
