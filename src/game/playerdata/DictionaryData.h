// A dictionary K → V stored under one key as the JSON of Serialization<K,V>
// ({"keys":[...],"values":[...]}). Reading an empty entry stores the default dictionary first.
// Text that is malformed, of the wrong types or with a repeated key is reported with the key
// and reads as the default; it stays stored until a write. The pair-based collection
// operations are not supported and throw NotImplementedError. Main thread only.
#pragma once

#include "game/playerdata/StoredRecord.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct NotImplementedError : std::logic_error {
    NotImplementedError() : std::logic_error("not implemented") {}
};

template <class K, class V> class DictionaryData : public StoredRecord<Serialization<K, V>> {
    using Base = StoredRecord<Serialization<K, V>>;

public:
    using Dictionary = OrderedDictionary<K, V>;

    explicit DictionaryData(std::string key, std::optional<Dictionary> defaultValue = std::nullopt)
        : Base(std::move(key), std::move(defaultValue))
    {
    }

    using Base::SetValue;
    using Base::Value;

    int32_t Count() const { return Value().Count(); }
    std::vector<K> Keys() const { return Value().Keys(); }
    std::vector<V> Values() const { return Value().Values(); }
    bool ContainsKey(const K& k) const { return Value().ContainsKey(k); }
    bool ContainsValue(const V& v) const { return Value().ContainsValue(v); }
    bool TryGetValue(const K& k, V& out) const { return Value().TryGetValue(k, out); }
    // False (nothing written) when the key is present already.
    bool Add(const K& k, const V& v)
    {
        auto d = Value();
        if (!d.Add(k, v))
            return false;
        SetValue(d);
        return true;
    }
    bool Remove(const K& k)
    {
        auto d = Value();
        if (!d.Remove(k))
            return false;
        SetValue(d);
        return true;
    }
    // The value of k; throws std::out_of_range when absent.
    V Get(const K& k) const
    {
        V v{};
        if (!TryGetValue(k, v))
            throw std::out_of_range("stored dictionary " + this->key + " has no such key");
        return v;
    }
    // Remove then Add (two writes): an absent key is added.
    void Set(const K& k, const V& v)
    {
        Remove(k);
        Add(k, v);
    }
    void Clear() { SetValue(Dictionary{}); }
    // Enumerates the current pairs.
    std::vector<std::pair<K, V>> Pairs() const
    {
        auto d = Value();
        return {d.begin(), d.end()};
    }

    // The pair-based collection role is not supported.
    bool IsReadOnly() const { throw NotImplementedError(); }
    void Add(const std::pair<K, V>&) { throw NotImplementedError(); }
    bool Contains(const std::pair<K, V>&) const { throw NotImplementedError(); }
    void CopyTo(std::vector<std::pair<K, V>>&, int32_t) const { throw NotImplementedError(); }
    bool Remove(const std::pair<K, V>&) { throw NotImplementedError(); }
};
