// A dictionary K → V stored under one key as the JSON of Serialization<K,V>
// ({"keys":[...],"values":[...]}). Reading an empty entry stores the default dictionary first.
// Text that is malformed, of the wrong types or with a repeated key is reported with the key
// and reads as the default; it stays stored until a write. The pair-based collection
// operations are not supported and throw NotImplementedError. Main thread only.
#pragma once

#include "engine/KeyValueStore.h"
#include "game/playerdata/Serialization.h"
#include "game/playerdata/StoredValue.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct NotImplementedError : std::logic_error {
    NotImplementedError() : std::logic_error("not implemented") {}
};

template <class K, class V> class DictionaryData : public StoredValue {
public:
    using Dictionary = OrderedDictionary<K, V>;

    explicit DictionaryData(std::string key, std::optional<Dictionary> defaultValue = std::nullopt)
        : StoredValue(std::move(key)), defaultValue(defaultValue.value_or(Dictionary{}))
    {
    }

    // A fresh copy: changing it changes nothing stored until SetValue.
    Dictionary Value() const
    {
        auto& store = engine::KeyValueStore::Current();
        std::string text = store.GetString(key, {});
        if (text.empty()) {
            SetValue(defaultValue);
            text = store.GetString(key, {});
        }
        std::string problem;
        if (auto s = Parse(text, problem))
            return s->target;
        storedvalue::ReportUnreadable(key, text, problem);
        return defaultValue;
    }
    void SetValue(const Dictionary& d) const { engine::KeyValueStore::Current().SetString(key, Text(d)); }
    const Dictionary& DefaultValue() const { return defaultValue; }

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
            throw std::out_of_range("stored dictionary " + key + " has no such key");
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

    std::string ToString() const override { return Text(Value()); }
    // Stores the text as given once it reads as a dictionary; false (nothing stored) otherwise.
    bool ResetValue(const std::string& text) override
    {
        std::string problem;
        if (!Parse(text, problem)) {
            storedvalue::ReportUnreadable(key, text, problem + "; nothing stored");
            return false;
        }
        engine::KeyValueStore::Current().SetString(key, text);
        return true;
    }

private:
    static std::string Text(const Dictionary& d)
    {
        Serialization<K, V> s;
        s.target = d;
        nlohmann::json j = s;
        return j.dump();
    }
    static std::optional<Serialization<K, V>> Parse(const std::string& text, std::string& problem)
    {
        try {
            Serialization<K, V> s;
            storedjson::Read(storedjson::Parse(text), s, {});
            return s;
        } catch (const storedjson::Error& e) {
            problem = e.what();
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        return std::nullopt;
    }

    Dictionary defaultValue;
};
