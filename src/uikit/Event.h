// Event listeners of UI objects: a list of callbacks that can be added, removed by id or
// replaced all at once (Set), called in adding order. Callbacks may add or remove listeners
// (and dispose objects) while the event is being delivered.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Subscription.h"

namespace uikit {

class GObject;

struct EventContext {
    GObject* sender = nullptr;       // the object whose listener runs
    GObject* initiator = nullptr;    // the object the touch hit (for bubbling clicks)
    GObject* data = nullptr;         // list item for item clicks
    engine::Vec2 position;           // touch position in root (design) units
    int touchId = 0;
    bool propagationStopped = false;
    void StopPropagation() { propagationStopped = true; }
};

using EventCallback = std::function<void(EventContext&)>;
using EventCallback0 = std::function<void()>;

class EventListener {
public:
    EventListener() = default;
    // Not copyable: subscriptions belong to the listener they were made on.
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    // Adds a callback owned by the returned subscription: it is removed when the subscription
    // goes; a subscription that outlives the object (and so this listener) does nothing.
    [[nodiscard]] engine::Subscription Subscribe(EventCallback cb);
    [[nodiscard]] engine::Subscription Subscribe(EventCallback0 cb);
    // Adds a callback; returns an id for Remove.
    int Add(EventCallback cb);
    int Add(EventCallback0 cb);
    // Replaces every callback with this one.
    int Set(EventCallback cb);
    int Set(EventCallback0 cb);
    void Remove(int id);
    void Clear();
    bool IsEmpty() const;
    // Calls every callback (in adding order; callbacks removed meanwhile are skipped).
    void Call(EventContext& context);
    void Call();

private:
    engine::Subscription Owned(int id);
    struct Entry {
        int id;
        EventCallback cb;
        bool removed = false;
    };
    std::vector<Entry> entries;
    int nextId = 1;
    int calling = 0;
    // Watched by subscriptions, to know whether this listener still exists.
    std::shared_ptr<EventListener*> self = std::make_shared<EventListener*>(this);
};

}  // namespace uikit
