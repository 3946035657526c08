// Callbacks handed to something that may outlive their owner (the server client's records, an
// advert, a dialog): they hold a Handle to the owner and do nothing once it is gone, instead of
// a bare `this`. The owner is a scene component. Main thread only.
#pragma once

#include <functional>
#include <utility>

#include "engine/Handle.h"

// Calls member on object while it lives.
template <class T>
std::function<void()> WhileAlive(T& object, void (T::*member)())
{
    return [owner = engine::Handle<T>(&object), member] {
        if (T* o = owner.Get())
            (o->*member)();
    };
}

// Calls f (with the callback's arguments) while object lives.
template <class T, class... Args, class F>
std::function<void(Args...)> WhileAlive(T& object, F f)
{
    return [owner = engine::Handle<T>(&object), f = std::move(f)](Args... args) {
        if (owner.Alive())
            f(std::forward<Args>(args)...);
    };
}
