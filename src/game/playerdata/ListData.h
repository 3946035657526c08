// A list of T stored under one key as the JSON of Serialization<T> ({"values":[...]}). Reading
// an empty entry stores the default list first. Text that is malformed or of the wrong types
// is reported with the key and reads as the default list; it stays stored until a write.
// T is a JSON scalar (integers, floats, bool, std::string). Main thread only.
#pragma once

#include "engine/KeyValueStore.h"
#include "game/playerdata/Serialization.h"
#include "game/playerdata/StoredValue.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

template <class T> class ListData : public StoredValue {
public:
    explicit ListData(std::string key, std::optional<std::vector<T>> defaultValue = std::nullopt)
        : StoredValue(std::move(key)), defaultValue(defaultValue.value_or(std::vector<T>{}))
    {
    }

    // A fresh copy: changing it changes nothing stored until SetValue.
    std::vector<T> Value() const
    {
        auto& store = engine::KeyValueStore::Current();
        std::string text = store.GetString(key, {});
        if (text.empty()) {
            SetValue(defaultValue);
            text = store.GetString(key, {});
        }
        std::string problem;
        if (auto s = Parse(text, problem))
            return s->values;
        storedvalue::ReportUnreadable(key, text, problem);
        return defaultValue;
    }
    void SetValue(const std::vector<T>& list) const { engine::KeyValueStore::Current().SetString(key, Text(list)); }
    const std::vector<T>& DefaultValue() const { return defaultValue; }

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

    std::string ToString() const override { return Text(Value()); }
    // Stores the text as given once it reads as a list of T; false (nothing stored) otherwise.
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
    static std::string Text(const std::vector<T>& list)
    {
        nlohmann::json j = Serialization<T>{list};
        return j.dump();
    }
    static std::optional<Serialization<T>> Parse(const std::string& text, std::string& problem)
    {
        try {
            Serialization<T> s;
            storedjson::Read(storedjson::Parse(text), s, {});
            return s;
        } catch (const storedjson::Error& e) {
            problem = e.what();
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        return std::nullopt;
    }

    std::vector<T> defaultValue;
};
