// The value index (MapCollect): for each picture value, the cells holding it, in row-major
// order; keys enumerate in the order they were first added. Plain value type, no engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/board/FruitNode.h"

namespace boardrules {

class ValueIndex {
public:
    struct Entry {
        int32_t Key;
        std::vector<FruitNode> Nodes;
    };

    void Clear() { entries.clear(); }
    // Appends the cell to the list of value, creating the key when it is new.
    void Add(int32_t value, FruitNode node);
    // Takes the first node on (x, y) out of its list (keys in order, lists from the front).
    // Returns false when no node stands there.
    bool RemoveFirst(int32_t x, int32_t y);
    bool ContainsKey(int32_t key) const;
    const std::vector<FruitNode>* Find(int32_t key) const;

    const std::vector<Entry>& Entries() const { return entries; }
    size_t KeyCount() const { return entries.size(); }

private:
    std::vector<Entry> entries;
};

}  // namespace boardrules
