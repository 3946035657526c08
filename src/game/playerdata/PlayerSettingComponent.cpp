/*
 * Keeps typed settings in the engine's key-value store, led by a table that gives each key its
 * kind and default in one text such as "Int/1". A read takes the stored value when there is one
 * and otherwise parses the default, without writing it back. A save first converts the value to
 * the key's kind and stores nothing when that fails. InitData must run before reads and saves,
 * because a key that is not in the table is reported and neither read nor stored.
 */
#include "game/playerdata/PlayerSettingComponent.h"

#include "engine/KeyValueStore.h"
#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {
constexpr const char* kNoSuchSetting = "没有此设置配置";
constexpr const char* kKindNotFound = "找不到此设置类型！";
constexpr const char* kConfigError = "设置配置错误！";

// Succeeds only when the whole text is one decimal int32. from_chars does not accept a leading
// plus, so it is cut off first: "+12" gives 12. Empty text, " 12" and "12a" return false, though
// "12a" has by then left 12 in out.
bool ParseInt(std::string_view text, int32_t& out)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Follows the same whole-text rule as ParseInt. from_chars ignores the locale, so the decimal
// separator is a dot on each device; it also takes exponents, as in "1e3".
bool ParseFloat(std::string_view text, float& out)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// to_chars writes the shortest text that reads back as the same float, so 0.1f becomes "0.1" and
// no digits are lost on the way through text. That form fits well within the 32 characters.
std::string FloatText(float f)
{
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Folds only the letters A to Z, so the result does not depend on the locale; other bytes must
// match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// Gives the text stored in String entries and quoted in error logs. A bool becomes "True" or
// "False" here, unlike the lower-case text of a stored Bool entry, so the two forms must not be
// mixed up.
std::string TextForm(const SettingValue& v)
{
    struct {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return FloatText(f); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(const std::string& s) const { return s; }
    } visit;
    return std::visit(visit, v);
}

// Converts to int32, or gives no value when the content does not fit. A float loses its fraction
// toward zero, so 2.9 gives 2 and -2.9 gives -2, while the text "2.9" is refused because ParseInt
// stops at the dot.
std::optional<int32_t> AsInt(const SettingValue& v)
{
    if (auto* i = std::get_if<int32_t>(&v))
        return *i;
    if (auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    if (auto* f = std::get_if<float>(&v)) {
        // Casting a float outside the int32 range is undefined behaviour, so infinities, NaN and
        // large values leave here. The upper bound is exclusive because 2147483647 has no exact
        // float and would round to 2147483648.
        if (!std::isfinite(*f) || *f < -2147483648.0f || *f >= 2147483648.0f)
            return std::nullopt;
        return static_cast<int32_t>(*f);
    }
    if (auto* s = std::get_if<std::string>(&v)) {
        int32_t i = 0;
        if (ParseInt(*s, i))
            return i;
    }
    return std::nullopt;
}

std::optional<float> AsFloat(const SettingValue& v)
{
    if (auto* f = std::get_if<float>(&v))
        return *f;
    if (auto* i = std::get_if<int32_t>(&v))
        return static_cast<float>(*i);
    // Large integers may already have lost low digits in the cast above: 16777217 becomes
    // 16777216.
    if (auto* b = std::get_if<bool>(&v))
        return *b ? 1.0f : 0.0f;
    if (auto* s = std::get_if<std::string>(&v)) {
        float f = 0;
        if (ParseFloat(*s, f))
            return f;
    }
    return std::nullopt;
}

// A number is true unless it is zero. Text must be the word true or false in any letter case, so
// "1" and empty text give no value.
std::optional<bool> AsBool(const SettingValue& v)
{
    if (auto* b = std::get_if<bool>(&v))
        return *b;
    if (auto* i = std::get_if<int32_t>(&v))
        return *i != 0;
    if (auto* f = std::get_if<float>(&v))
        return *f != 0.0f;
    if (auto* s = std::get_if<std::string>(&v)) {
        if (EqualsIgnoringCase(*s, "true"))
            return true;
        if (EqualsIgnoringCase(*s, "false"))
            return false;
    }
    return std::nullopt;
}
} // namespace

std::map<PlayerSettingEnum, std::string>& PlayerSettingComponent::SettingDic()
{
    // Made at the first call, so code that runs during static initialisation also finds a
    // constructed map.
    static std::map<PlayerSettingEnum, std::string> dic;
    return dic;
}

void PlayerSettingComponent::InitData()
{
    using E = PlayerSettingEnum;
    // The defaults that depend on GameConfig are put together at run time: a start of 100 coins
    // gives "Int/100".
    const std::string coins = "Int/" + std::to_string(GameConfig::StartCoinNum);
    const std::string prop = "Int/" + std::to_string(GameConfig::StartPropNum);
    const std::string claims = "Int/" + std::to_string(GameConfig::MaxGetPropCount);
    const std::pair<E, std::string> table[] = {
        {E::LevelId, "Int/1"},
        {E::Coins, coins},
        {E::Stars, "Int/0"},
        {E::BoxId, "Int/0"},
        {E::Prop1, prop},
        {E::Prop2, prop},
        {E::Prop3, prop},
        {E::Prop4, prop},
        {E::PropGetCount1, claims},
        {E::PropGetCount2, claims},
        {E::PropGetCount3, claims},
        {E::PropGetCount4, claims},
        {E::TimeDay, "Int/0"},
        {E::PigBankKeyNum, "Int/0"},
        {E::PigBankCoinNum, "Int/0"},
        {E::PlayerInfoToken, "String/StringNew"},
        {E::PlayerInfoId, "String/StringNew"},
        {E::PlayerInfoEmailAccount, "String/StringNew"},
        {E::GameBackground, "Int/1"},
        {E::UnLockBackGrounds, "String/[1]"},
        {E::MusicSwitch, "Bool/true"},
        {E::SoundSwitch, "Bool/true"},
        {E::ScoreGame, "Bool/true"},
        {E::PlayerTaskInfo1, "String/"},
        {E::PlayerTaskInfo2, "String/"},
        {E::PlyerGuideLevel, "Int/1"},
    };
    auto& dic = SettingDic();
    // emplace never overwrites, so a second run leaves the first descriptors in place and logs an
    // error for each key.
    for (const auto& [key, descriptor] : table) {
        if (!dic.emplace(key, descriptor).second)
            Dbg::LogError("setting " + KeyName(key) + " is already registered; the table is filled once");
    }
}

// The result is also the name under which the value is stored, so a changed name would leave the
// old entry unread. A key without a name uses its number.
std::string PlayerSettingComponent::KeyName(PlayerSettingEnum key)
{
    std::string_view name = PlayerSettingName(key);
    return name.empty() ? std::to_string(static_cast<int32_t>(key)) : std::string(name);
}

PlayerSettingValueEnum PlayerSettingComponent::ValueKind(PlayerSettingEnum key)
{
    auto& dic = SettingDic();
    auto it = dic.find(key);
    if (it == dic.end())
        return PlayerSettingValueEnum::None;
    const std::string& d = it->second;
    for (auto kind : {PlayerSettingValueEnum::String, PlayerSettingValueEnum::Int, PlayerSettingValueEnum::Float,
                      PlayerSettingValueEnum::Bool}) {
        // rfind with position 0 tests only the start of the text, which makes it a prefix check:
        // "Int/1" begins with the name of the Int kind.
        if (d.rfind(PlayerSettingValueName(kind), 0) == 0)
            return kind;
    }
    return PlayerSettingValueEnum::None;
}

std::string PlayerSettingComponent::DefaultText(PlayerSettingEnum key)
{
    auto& dic = SettingDic();
    auto it = dic.find(key);
    if (it == dic.end())
        return {};
    auto slash = it->second.find('/');
    // Splits at the first slash only, so a default may itself contain slashes: "String/a/b" gives
    // "a/b". Nothing after the slash is a valid empty default.
    return slash == std::string::npos ? std::string() : it->second.substr(slash + 1);
}

// Returns the value in the key's own kind, or monostate for a key that is not in the table.
SettingValue PlayerSettingComponent::ReadSetting(PlayerSettingEnum key)
{
    if (!SettingDic().contains(key)) {
        Dbg::LogError(kNoSuchSetting);
        return std::monostate{};
    }
    auto& store = engine::KeyValueStore::Current();
    const std::string name = KeyName(key);
    // Presence decides, not content, so a stored 0 or empty text is returned as it is and does not
    // turn back into the default.
    const bool stored = store.HasKey(name);
    const PlayerSettingValueEnum kind = ValueKind(key);
    if (stored) {
        switch (kind) {
        case PlayerSettingValueEnum::String:
            return store.GetString(name, {});
        case PlayerSettingValueEnum::Int:
            return store.GetInt(name, 0);
        case PlayerSettingValueEnum::Float:
            return store.GetFloat(name, 0.0f);
        case PlayerSettingValueEnum::Bool:
            // Bools are stored as text. Only the exact lower-case "true" written by SaveSetting
            // counts; other text reads as false.
            return store.GetString(name, {}) == "true";
        case PlayerSettingValueEnum::None:
            Dbg::LogError(kKindNotFound);
            break;
        }
    } else {
        const std::string fallback = DefaultText(key);
        switch (kind) {
        case PlayerSettingValueEnum::String:
            return fallback;
        case PlayerSettingValueEnum::Int: {
            int32_t i = 0;
            // A default that does not parse is reported but does not stop the read: "x" leaves i
            // at 0.
            if (!ParseInt(fallback, i))
                Dbg::LogError("setting " + name + " has a default that is not an integer: " + fallback);
            return i;
        }
        case PlayerSettingValueEnum::Float: {
            float f = 0;
            if (!ParseFloat(fallback, f))
                Dbg::LogError("setting " + name + " has a default that is not a number: " + fallback);
            return f;
        }
        case PlayerSettingValueEnum::Bool:
            return fallback == "true";
        case PlayerSettingValueEnum::None:
            break;
        }
    }
    // Reached only when a registered key has a descriptor that starts with no known kind.
    Dbg::LogError(kConfigError);
    return int32_t{0};
}

// Returns false without storing when the key or its kind is unknown, the value is empty or it
// cannot be converted; otherwise the result is the store's own answer.
bool PlayerSettingComponent::SaveSetting(PlayerSettingEnum key, const SettingValue& value)
{
    if (!SettingDic().contains(key)) {
        Dbg::LogError(kNoSuchSetting);
        return false;
    }
    const std::string name = KeyName(key);
    auto& store = engine::KeyValueStore::Current();
    const PlayerSettingValueEnum kind = ValueKind(key);
    if (kind == PlayerSettingValueEnum::None) {
        Dbg::LogError(kKindNotFound);
        return false;
    }
    if (std::holds_alternative<std::monostate>(value)) {
        Dbg::LogError("setting " + name + ": no value given, nothing stored");
        return false;
    }
    // Shared by the three converting cases below, so that a refused value leaves the old entry as
    // it was and the log names both the value and the wanted kind.
    auto unconvertible = [&] {
        Dbg::LogError("setting " + name + ": \"" + TextForm(value) + "\" is not a " +
                      std::string(PlayerSettingValueName(kind)) + " value, nothing stored");
        return false;
    };
    switch (kind) {
    case PlayerSettingValueEnum::String:
        // No conversion can fail here, since each value has a text form: saving the integer 5
        // stores "5".
        return store.SetString(name, TextForm(value));
    case PlayerSettingValueEnum::Int: {
        // Saving the text "7" stores the number 7, while "7.5" is refused.
        auto i = AsInt(value);
        return i ? store.SetInt(name, *i) : unconvertible();
    }
    case PlayerSettingValueEnum::Float: {
        auto f = AsFloat(value);
        return f ? store.SetFloat(name, *f) : unconvertible();
    }
    case PlayerSettingValueEnum::Bool: {
        auto b = AsBool(value);
        // Written out here and not through TextForm, whose "True" would read back as false in
        // ReadSetting.
        return b ? store.SetString(name, *b ? "true" : "false") : unconvertible();
    }
    // This kind has already returned above; the case only keeps the switch complete.
    case PlayerSettingValueEnum::None:
        break;
    }
    return false;
}

int32_t PlayerSettingComponent::ReadInt(PlayerSettingEnum key)
{
    // Works on entries of other kinds too: a true Bool reads as 1 and the text "12" as 12. Text
    // such as "[1]" and an unknown key give 0.
    return AsInt(ReadSetting(key)).value_or(0);
}

float PlayerSettingComponent::ReadFloat(PlayerSettingEnum key)
{
    return AsFloat(ReadSetting(key)).value_or(0.0f);
}

bool PlayerSettingComponent::ReadBool(PlayerSettingEnum key)
{
    return AsBool(ReadSetting(key)).value_or(false);
}

std::string PlayerSettingComponent::ReadString(PlayerSettingEnum key)
{
    // Entries of other kinds come back as text, so a Bool gives "True" or "False", and an unknown
    // key gives empty text.
    SettingValue v = ReadSetting(key);
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    return TextForm(v);
}

// Only writes the log entry; the stored text is not touched, and falling back to the default is
// left to the caller.
void PlayerSettingComponent::ReportUnreadable(PlayerSettingEnum key, const std::string& text,
                                              const std::string& problem)
{
    constexpr size_t kShown = 200;
    // The limit counts bytes: 200 are shown whole, and from 201 on the text is cut and marked with
    // an ellipsis.
    std::string shown = text.size() > kShown ? text.substr(0, kShown) + "…" : text;
    Dbg::LogError("setting " + KeyName(key) + " holds unreadable JSON (" + problem +
                  "); using its default and keeping the stored text: " + shown);
}
