// Storage forms of stored lists and dictionaries. A list is {"values":[...]}; a dictionary is
// {"keys":[...],"values":[...]}, pair i being (keys[i], values[i]). Reading rebuilds the
// dictionary from the first min(keys, values) pairs; a repeated key makes the text unreadable.
#pragma once

#include "game/playerdata/StoredJson.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

// A dictionary that enumerates its pairs in the order they were added, so a stored text and
// the dictionary read back from it list the pairs alike. Lookups are linear: stored
// dictionaries are small.
template <class K, class V> class OrderedDictionary {
public:
    using Pair = std::pair<K, V>;
    int32_t Count() const { return static_cast<int32_t>(pairs.size()); }
    bool ContainsKey(const K& k) const { return Find(k) != pairs.end(); }
    bool ContainsValue(const V& v) const
    {
        return std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.second == v; });
    }
    // False when the key is present already (nothing changes).
    bool Add(const K& k, const V& v)
    {
        if (ContainsKey(k))
            return false;
        pairs.emplace_back(k, v);
        return true;
    }
    bool Remove(const K& k)
    {
        auto it = Find(k);
        if (it == pairs.end())
            return false;
        pairs.erase(it);
        return true;
    }
    bool TryGetValue(const K& k, V& out) const
    {
        auto it = Find(k);
        if (it == pairs.end())
            return false;
        out = it->second;
        return true;
    }
    void Clear() { pairs.clear(); }
    std::vector<K> Keys() const
    {
        std::vector<K> ks;
        for (const auto& p : pairs)
            ks.push_back(p.first);
        return ks;
    }
    std::vector<V> Values() const
    {
        std::vector<V> vs;
        for (const auto& p : pairs)
            vs.push_back(p.second);
        return vs;
    }
    auto begin() const { return pairs.begin(); }
    auto end() const { return pairs.end(); }
    bool operator==(const OrderedDictionary&) const = default;

private:
    auto Find(const K& k) const
    {
        return std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.first == k; });
    }
    std::vector<Pair> pairs;
};

template <class... T> struct Serialization;

template <class T> struct Serialization<T> {
    std::vector<T> values;
};

template <class T> void to_json(nlohmann::json& j, const Serialization<T>& s)
{
    j = nlohmann::json::object();
    j["values"] = s.values;
}

template <class T> void ReadStored(const storedjson::Json& j, Serialization<T>& s, std::string_view where)
{
    storedjson::Member(j, "values", s.values, where);
}

// What a record holds, and the record that holds a value (for StoredRecord).
template <class T> const std::vector<T>& RecordContents(const Serialization<T>& s) { return s.values; }
template <class T> Serialization<T> MakeRecord(const std::vector<T>& list) { return Serialization<T>{list}; }

template <class K, class V> struct Serialization<K, V> {
    std::vector<K> keys;
    std::vector<V> values;
    OrderedDictionary<K, V> target; // not written

    // Refills keys and values from target, in its enumeration order.
    void OnBeforeSerialize()
    {
        keys = target.Keys();
        values = target.Values();
    }
    // Rebuilds target from the complete pairs; a repeated key throws storedjson::Error.
    void OnAfterDeserialize()
    {
        target.Clear();
        size_t n = std::min(keys.size(), values.size());
        for (size_t i = 0; i < n; ++i) {
            if (!target.Add(keys[i], values[i]))
                throw storedjson::Error("keys[" + std::to_string(i) + "] repeats an earlier key");
        }
    }
};

template <class K, class V> void to_json(nlohmann::json& j, const Serialization<K, V>& s)
{
    Serialization<K, V> copy = s;
    copy.OnBeforeSerialize();
    j = nlohmann::json::object();
    j["keys"] = copy.keys;
    j["values"] = copy.values;
}

template <class K, class V> void ReadStored(const storedjson::Json& j, Serialization<K, V>& s, std::string_view where)
{
    storedjson::Member(j, "keys", s.keys, where);
    storedjson::Member(j, "values", s.values, where);
    s.OnAfterDeserialize();
}

template <class K, class V> const OrderedDictionary<K, V>& RecordContents(const Serialization<K, V>& s)
{
    return s.target;
}
template <class K, class V> Serialization<K, V> MakeRecord(const OrderedDictionary<K, V>& d)
{
    Serialization<K, V> s;
    s.target = d;
    return s;
}
