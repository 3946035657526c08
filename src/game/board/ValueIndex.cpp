/*
 * Keeps a list of cells per value in a vector searched from the front, which preserves the order
 * keys were added. A pointer from Find can dangle once Add creates a new key.
 */
#include "game/board/ValueIndex.h"

namespace boardrules {

void ValueIndex::Add(int32_t value, FruitNode node)
{
    for (auto& e : entries) {
        if (e.Key == value) {
            e.Nodes.push_back(node);
            return;
        }
    }
    entries.push_back(Entry{value, {node}});
}

bool ValueIndex::RemoveFirst(int32_t x, int32_t y)
{
    for (auto& e : entries) {
        for (auto it = e.Nodes.begin(); it != e.Nodes.end(); ++it) {
            if (it->X == x && it->Y == y) {
                // The key stays even when its list runs empty, so Find then returns an empty list,
                // not null.
                e.Nodes.erase(it);
                return true;
            }
        }
    }
    return false;
}

bool ValueIndex::ContainsKey(int32_t key) const { return Find(key) != nullptr; }

const std::vector<FruitNode>* ValueIndex::Find(int32_t key) const
{
    for (const auto& e : entries)
        if (e.Key == key)
            return &e.Nodes;
    return nullptr;
}

}  // namespace boardrules
