// A list of T stored under one key as the JSON of Serialization<T> ({"values":[...]}). Reading
// an empty entry stores the default list first. Text that is malformed or of the wrong types
// is reported with the key and reads as the default list; it stays stored until a write.
// T is a JSON scalar (integers, floats, bool, std::string). Main thread only.
#pragma once

#include "game/playerdata/StoredRecord.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

template <class T> class ListData : public StoredRecord<Serialization<T>> {
    using Base = StoredRecord<Serialization<T>>;

public:
    explicit ListData(std::string key, std::optional<std::vector<T>> defaultValue = std::nullopt)
        : Base(std::move(key), std::move(defaultValue))
    {
    }

    using Base::SetValue;
    using Base::Value;

    int32_t Count() const { return static_cast<int32_t>(Value().size()); }
    bool Contains(const T& item) const
    {
        auto l = Value();
        return std::find(l.begin(), l.end(), item) != l.end();
    }
    void Add(const T& item)
    {
        auto l = Value();
        l.push_back(item);
        SetValue(l);
    }
    // Removes the first equal item; false (nothing written) when there is none.
    bool Remove(const T& item)
    {
        auto l = Value();
        auto it = std::find(l.begin(), l.end(), item);
        if (it == l.end())
            return false;
        l.erase(it);
        SetValue(l);
        return true;
    }
    // Item i of the current list; throws std::out_of_range outside it.
    T Get(int32_t i) const { return Value().at(static_cast<size_t>(i)); }
    void Set(int32_t i, const T& item)
    {
        auto l = Value();
        l.at(static_cast<size_t>(i)) = item;
        SetValue(l);
    }
    void Clear() { SetValue({}); }
};
