// A read-only table of records by their int32 id that enumerates in file order (the shop
// list, the help screen and the prop offer rely on that order). Filled once by its loader;
// references to records stay valid for the map's life.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

template <class T>
class IdMap {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    // Appends the record under id; false (and nothing added) when the id is already there.
    bool Insert(int32_t id, T record)
    {
        if (!index.emplace(id, records.size()).second)
            return false;
        records.push_back(std::move(record));
        return true;
    }

    bool Contains(int32_t id) const { return index.count(id) != 0; }
    // nullptr when the table has no such id.
    const T* Find(int32_t id) const
    {
        auto it = index.find(id);
        return it == index.end() ? nullptr : &records[it->second];
    }
    // Looking up an absent id is a caller error: throws std::out_of_range naming the id.
    const T& at(int32_t id) const
    {
        if (const T* r = Find(id))
            return *r;
        throw std::out_of_range("no record with id " + std::to_string(id));
    }
    const T& operator[](int32_t id) const { return at(id); }

    size_t size() const { return records.size(); }
    bool empty() const { return records.empty(); }
    // Records in file order.
    const_iterator begin() const { return records.begin(); }
    const_iterator end() const { return records.end(); }
    const std::vector<T>& Records() const { return records; }

private:
    std::vector<T> records;
    std::unordered_map<int32_t, size_t> index;
};
