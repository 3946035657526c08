// Base of scene components that cache their look-ups of sibling components. Each cached
// reference is filled on first use, kept while its component lives, looked up again once it
// is gone, and a missing component yields nullptr (and is looked up again on the next use).
//
// The transform is part of every scene object, so Transform() needs no cache. The other kinds
// (the rect transform, animator, image and canvas of the UI toolkit and the effects) are read
// with Cached<C>(), one cache per kind:
//     auto* image = Cached<uikit::Image>();
// A derived class may name them: `uikit::Image* Image() { return Cached<uikit::Image>(); }`.
// Main thread only.
#pragma once

#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

class OptimizedBehaviour : public engine::Component {
public:
    engine::Transform& Transform() { return transform(); }

    // The component of kind C on this object (C itself or derived), cached per kind.
    template <class C>
    C* Cached()
    {
        for (auto& [type, handle] : caches) {
            if (*type != typeid(C))
                continue;
            if (engine::Component* c = handle.Get())
                return static_cast<C*>(c);
            C* found = gameObject().template GetComponent<C>();
            handle = engine::Handle<engine::Component>(found);
            return found;
        }
        C* found = gameObject().template GetComponent<C>();
        if (found)
            caches.emplace_back(&typeid(C), engine::Handle<engine::Component>(found));
        return found;
    }

    // The same with a cache the caller keeps.
    template <class C>
    C* Cached(engine::Handle<C>& cache)
    {
        if (C* c = cache.Get())
            return c;
        C* found = gameObject().template GetComponent<C>();
        cache = engine::Handle<C>(found);
        return found;
    }

private:
    std::vector<std::pair<const std::type_info*, engine::Handle<engine::Component>>> caches;
};
