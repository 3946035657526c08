/*
 * Passes a component's requests on to its object and the world, so most calls here need the owner
 * that GameObject::Attach sets before Awake.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

Transform& Component::transform() const { return owner->transform(); }

World& Component::world() const { return owner->world(); }

bool Component::IsActiveAndEnabled() const
{
    // Testing owner before using it makes an unattached component report false.
    return enabled && !destroyed && owner && owner->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name)
{
    return world().StartRoutine(*this, std::move(routine), std::move(name));
}

void Component::StopRoutine(const RoutineHandle& handle) { world().StopRoutine(handle); }

void Component::StopRoutine(const std::string& name) { world().StopRoutines(*this, &name); }

// The null name selects all of this component's routines.
void Component::StopAllRoutines() { world().StopRoutines(*this, nullptr); }

void Component::DestroySelf() { world().MarkForDestroy(*this); }

void Component::SetUpdateOrder(int value)
{
    if (value == updateOrder)
        return;
    updateOrder = value;
    world().Reorder(*this);
}

}  // namespace engine
