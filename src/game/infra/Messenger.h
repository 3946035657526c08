// The global bus of argument-less named events. Listeners are comparable delegates, so the
// one who added a listener can remove it again (screens add theirs when they open and remove
// them when they close). Static, lives for the run; main thread only.
#pragma once

#include <string_view>

#include "engine/Delegate.h"

using Callback = engine::Delegate;

class Messenger {
public:
    // Appends the listener; one added twice is called twice.
    static void AddListener(std::string_view eventType, const Callback& handler);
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
