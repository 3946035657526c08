#include "game/infra/Messenger.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/infra/Dbg.h"

namespace {
struct Entry {
    uint64_t id;
    Callback handler;
    // Cleared when the subscription goes, so a broadcast already under way skips it.
    std::shared_ptr<bool> live;
};
using TableType = std::map<std::string, std::vector<Entry>, std::less<>>;

// Never destroyed: subscriptions held by long-lived objects may go after static destruction began.
TableType& Table()
{
    static TableType* table = new TableType;
    return *table;
}
uint64_t nextId = 1;

void Erase(TableType::iterator it, std::vector<Entry>::iterator e)
{
    *e->live = false;
    it->second.erase(e);
    if (it->second.empty())
        Table().erase(it);
}
}  // namespace

engine::Subscription Messenger::AddListener(std::string_view eventType, const Callback& handler)
{
    auto& table = Table();
    auto it = table.find(eventType);
    if (it == table.end())
        it = table.emplace(std::string(eventType), std::vector<Entry>{}).first;
    const uint64_t id = nextId++;
    it->second.push_back({id, handler, std::make_shared<bool>(true)});
    return engine::Subscription([name = std::string(eventType), id] {
        auto& t = Table();
        auto it = t.find(name);
        if (it == t.end())
            return;  // removed by value or forgotten by a cleanup
        auto& list = it->second;
        for (auto e = list.begin(); e != list.end(); ++e)
            if (e->id == id) {
                Erase(it, e);
                return;
            }
    });
}

void Messenger::RemoveListener(std::string_view eventType, const Callback& handler)
{
    auto& table = Table();
    auto it = table.find(eventType);
    if (it == table.end() || it->second.empty()) {
        Dbg::LogError("Attempting to remove listener for event type \"" + std::string(eventType) +
                      "\" but the messenger has no listener for it.");
        return;
    }
    auto& list = it->second;
    for (auto r = list.rbegin(); r != list.rend(); ++r) {
        if (r->handler == handler) {
            // Removed by value: a broadcast under way still calls it (it takes effect next time).
            r->live = std::make_shared<bool>(true);
            Erase(it, std::next(r).base());
            return;
        }
    }
}

void Messenger::Broadcast(std::string_view eventType)
{
    auto& table = Table();
    auto it = table.find(eventType);
    if (it == table.end())
        return;
    const std::vector<Entry> listeners = it->second;  // a listener may add or remove others
    for (const Entry& e : listeners)
        if (*e.live)
            e.handler();
}

bool Messenger::HasListeners(std::string_view eventType) { return ListenerCount(eventType) > 0; }

int Messenger::ListenerCount(std::string_view eventType)
{
    auto& table = Table();
    auto it = table.find(eventType);
    return it == table.end() ? 0 : static_cast<int>(it->second.size());
}

void Messenger::Cleanup() { Table().clear(); }
