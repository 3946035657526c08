// A value stored under one key as the JSON of its storage record (Serialization.h), the part
// stored lists and dictionaries share. Reading an empty entry stores the default first. Text
// that does not read as the record is reported with the key and reads as the default; it stays
// stored until a write. Record names what it holds with RecordContents / MakeRecord.
// Main thread only.
#pragma once

#include "engine/KeyValueStore.h"
#include "game/playerdata/Serialization.h"
#include "game/playerdata/StoredValue.h"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

template <class Record> class StoredRecord : public StoredValue {
public:
    using Contents = std::decay_t<decltype(RecordContents(std::declval<const Record&>()))>;

    // A fresh copy: changing it changes nothing stored until SetValue.
    Contents Value() const
    {
        auto& store = engine::KeyValueStore::Current();
        std::string text = store.GetString(key, {});
        if (text.empty()) {
            SetValue(defaultValue);
            text = store.GetString(key, {});
        }
        std::string problem;
        if (auto r = Parse(text, problem))
            return RecordContents(*r);
        storedvalue::ReportUnreadable(key, text, problem);
        return defaultValue;
    }
    void SetValue(const Contents& v) const { engine::KeyValueStore::Current().SetString(key, Text(v)); }
    const Contents& DefaultValue() const { return defaultValue; }

    std::string ToString() const override { return Text(Value()); }
    // Stores the text as given once it reads as the record; false (nothing stored) otherwise.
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

protected:
    StoredRecord(std::string key, std::optional<Contents> defaultValue)
        : StoredValue(std::move(key)), defaultValue(std::move(defaultValue).value_or(Contents{}))
    {
    }

private:
    static std::string Text(const Contents& v)
    {
        nlohmann::json j = MakeRecord(v);
        return j.dump();
    }
    static std::optional<Record> Parse(const std::string& text, std::string& problem)
    {
        try {
            Record r;
            storedjson::Read(storedjson::Parse(text), r, {});
            return r;
        } catch (const storedjson::Error& e) {
            problem = e.what();
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        return std::nullopt;
    }

    Contents defaultValue;
};
