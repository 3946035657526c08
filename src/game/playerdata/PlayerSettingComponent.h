// The player's durable settings: one entry per PlayerSettingEnum member, each with a kind and
// a default given by the registration table, stored under the member's name in the engine's
// key/value store (KeyValueStore::Current()). Reads of an entry never written give its default
// without writing it; every save is written (durably) at once. Static; main thread only.
#pragma once

#include "game/playerdata/PlayerSettingEnum.h"
#include "game/playerdata/StoredJson.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

// A setting's value as it crosses the interface; monostate means "nothing" (an unregistered key).
using SettingValue = std::variant<std::monostate, int32_t, float, bool, std::string>;

class PlayerSettingComponent {
public:
    // The marker default of the account entries: not set yet.
    static constexpr std::string_view StringVal = "StringNew";

    // Registration table: key → descriptor "Kind/default" ("Int/100", "String/[1]", "Bool/true").
    // Empty until InitData fills it.
    static std::map<PlayerSettingEnum, std::string>& SettingDic();

    // Registers the 26 descriptors. Called once at start-up; a second call registers nothing
    // more and logs an error.
    static void InitData();

    // The entry's value decoded by its kind (the default when nothing is stored); nothing for
    // an unregistered key, the integer 0 for a descriptor of no known kind (both logged).
    static SettingValue ReadSetting(PlayerSettingEnum key);
    // Writes value in the entry's kind; false (and logged) when nothing was written.
    static bool SaveSetting(PlayerSettingEnum key, const SettingValue& value);

    // Typed reads: the entry's value converted to the type (0, false or "" for nothing).
    static int32_t ReadInt(PlayerSettingEnum key);
    static float ReadFloat(PlayerSettingEnum key);
    static bool ReadBool(PlayerSettingEnum key);
    static std::string ReadString(PlayerSettingEnum key);

    // Writes the JSON text of obj to a String entry. A record whose to_json takes any JSON type
    // lists its members in the order it writes them (declaration order), not sorted by name.
    template <class T> static bool SaveJson(PlayerSettingEnum key, const T& obj)
    {
        if constexpr (std::is_constructible_v<nlohmann::ordered_json, const T&>) {
            nlohmann::ordered_json j = obj;
            return SaveSetting(key, j.dump());
        } else {
            nlohmann::json j = obj;
            return SaveSetting(key, j.dump());
        }
    }

    // Reads a String entry as JSON into a T. Nothing when the text is empty (never saved).
    // Malformed text or a value of the wrong type is logged with the key and reads as the
    // entry's default (nothing when that is empty); the stored text is left as it is, and
    // *unreadable (when given) tells the caller so.
    template <class T> static std::optional<T> ReadJson(PlayerSettingEnum key, bool* unreadable = nullptr)
    {
        if (unreadable)
            *unreadable = false;
        std::string text = ReadString(key);
        if (text.empty())
            return std::nullopt;
        std::string problem;
        if (auto t = ParseJson<T>(text, problem))
            return t;
        ReportUnreadable(key, text, problem);
        if (unreadable)
            *unreadable = true;
        std::string fallback = DefaultText(key);
        if (fallback.empty())
            return std::nullopt;
        if (auto t = ParseJson<T>(fallback, problem))
            return t;
        ReportUnreadable(key, fallback, "default: " + problem);
        return std::nullopt;
    }

    // The storage key of an entry (the member's name).
    static std::string KeyName(PlayerSettingEnum key);

private:
    static PlayerSettingValueEnum ValueKind(PlayerSettingEnum key);
    static std::string DefaultText(PlayerSettingEnum key);
    static void ReportUnreadable(PlayerSettingEnum key, const std::string& text, const std::string& problem);

    template <class T> static std::optional<T> ParseJson(const std::string& text, std::string& problem)
    {
        try {
            T t{};
            storedjson::Read(storedjson::Parse(text), t, {});
            return t;
        } catch (const storedjson::Error& e) {
            problem = e.what();
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        return std::nullopt;
    }
};
