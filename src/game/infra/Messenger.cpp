#include "game/infra/Messenger.h"

#include <map>
#include <string>
#include <vector>

#include "game/infra/Dbg.h"

namespace {
std::map<std::string, std::vector<Callback>, std::less<>>& Table()
{
    static std::map<std::string, std::vector<Callback>, std::less<>> table;
    return table;
}
}  // namespace

void Messenger::AddListener(std::string_view eventType, const Callback& handler)
{
    auto& table = Table();
    auto it = table.find(eventType);
    if (it == table.end())
        it = table.emplace(std::string(eventType), std::vector<Callback>{}).first;
    it->second.push_back(handler);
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
        if (*r == handler) {
            list.erase(std::next(r).base());
            break;
        }
    }
    if (list.empty())
        table.erase(it);
}

void Messenger::Broadcast(std::string_view eventType)
{
    auto& table = Table();
    auto it = table.find(eventType);
    if (it == table.end())
        return;
    const std::vector<Callback> listeners = it->second;  // a listener may add or remove others
    for (const Callback& c : listeners)
        c();
}

bool Messenger::HasListeners(std::string_view eventType) { return ListenerCount(eventType) > 0; }

int Messenger::ListenerCount(std::string_view eventType)
{
    auto& table = Table();
    auto it = table.find(eventType);
    return it == table.end() ? 0 : static_cast<int>(it->second.size());
}

void Messenger::Cleanup() { Table().clear(); }
