// Base of scene components that cache their look-ups of sibling components: each cached
// reference is filled on first use and looked up again once its target is gone.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

class OptimizedBehaviour : public engine::Component {
public:
    engine::Transform& Transform() { return transform(); }

    // The component of kind C on this object, cached; nullptr when there is none
    // (looked up again on the next use).
    template <class C>
    C* Cached(engine::Handle<C>& cache)
    {
        if (C* c = cache.Get())
            return c;
        C* found = gameObject().template GetComponent<C>();
        cache = engine::Handle<C>(found);
        return found;
    }
};
