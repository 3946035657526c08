// The global bus of argument-less named events. Adding a listener returns its subscription:
// the listener stays until the subscription is destroyed or reset, so a screen or component
// keeps its subscriptions as members and is never called once it is gone (not even by a
// broadcast already under way). Listeners are also comparable delegates, so one can be removed
// by value. Static, lives for the run; main thread only.
#pragma once

#include <string_view>

#include "engine/Delegate.h"
#include "engine/Subscription.h"

using Callback = engine::Delegate;

class Messenger {
public:
    // Appends the listener; one added twice is called twice. The listener is removed when the
    // returned subscription goes (it tolerates a bus cleaned up meanwhile).
    [[nodiscard]] static engine::Subscription AddListener(std::string_view eventType, const Callback& handler);
    // Removes the listener (its last addition); an event left with none is forgotten. Removing
    // from an event that has no listeners is reported as an error.
    static void RemoveListener(std::string_view eventType, const Callback& handler);
    // Calls the listeners present when the broadcast began, in the order they were added;
    // listeners added or removed meanwhile take effect from the next broadcast.
    static void Broadcast(std::string_view eventType);

    static bool HasListeners(std::string_view eventType);
    static int ListenerCount(std::string_view eventType);
    // Forgets every event and listener (a fresh start, e.g. between tests).
    static void Cleanup();
};
