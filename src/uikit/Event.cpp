/*
 * Keeps callbacks in adding order and delivers events to them while the callbacks themselves may
 * change the list. During a delivery, removal only marks an entry; the outermost Call erases the
 * marked ones once the calling depth is back at 0. Parameterless callbacks are wrapped into the
 * context form, so one list serves both kinds.
 */
#include "uikit/Event.h"

#include <algorithm>

namespace uikit {

int EventListener::Add(EventCallback cb)
{
    int id = nextId++;
    entries.push_back({id, std::move(cb)});
    return id;
}

engine::Subscription EventListener::Subscribe(EventCallback cb) { return Owned(Add(std::move(cb))); }

engine::Subscription EventListener::Subscribe(EventCallback0 cb) { return Owned(Add(std::move(cb))); }

engine::Subscription EventListener::Owned(int id)
{
    // The weak pointer expires together with the listener's self, so an unsubscribe that comes
    // later finds nothing to lock and doesn't touch the destroyed listener.
    return engine::Subscription([weak = std::weak_ptr<EventListener*>(self), id] {
        if (auto s = weak.lock())
            (*s)->Remove(id);
    });
}

int EventListener::Add(EventCallback0 cb)
{
    return Add(EventCallback([f = std::move(cb)](EventContext&) {
        if (f)
            f();
    }));
}

int EventListener::Set(EventCallback cb)
{
    Clear();
    return Add(std::move(cb));
}

int EventListener::Set(EventCallback0 cb)
{
    Clear();
    return Add(std::move(cb));
}

void EventListener::Remove(int id)
{
    for (auto& e : entries)
        if (e.id == id)
            e.removed = true;
    if (calling == 0)
        std::erase_if(entries, [](const Entry& e) { return e.removed; });
}

void EventListener::Clear()
{
    for (auto& e : entries)
        e.removed = true;
    if (calling == 0)
        entries.clear();
}

bool EventListener::IsEmpty() const
{
    return std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return !e.removed; });
}

void EventListener::Call(EventContext& context)
{
    ++calling;
    // Index loop: callbacks may add entries (they run from the next call on).
    const size_t n = entries.size();
    for (size_t i = 0; i < n && i < entries.size(); ++i) {
        if (entries[i].removed)
            continue;
        EventCallback cb = entries[i].cb;  // copy: the entry may be replaced while it runs
        cb(context);
    }
    --calling;
    // An inner Call ends with calling at 1 and leaves the list alone, since erasing there would
    // shift the indexes the outer loop is still using.
    if (calling == 0)
        std::erase_if(entries, [](const Entry& e) { return e.removed; });
}

void EventListener::Call()
{
    EventContext c;
    Call(c);
}

}  // namespace uikit
