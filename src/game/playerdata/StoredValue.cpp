/*
 * Reads and writes typed values under one key of the engine's key/value store and converts them to
 * and from text. Value falls back when the key is absent; ResetValue parses its text first and
 * goes through SetValue only on success, so rejected text leaves the stored value alone. 64-bit
 * integers and date-times are kept as strings, which means their stored text can be unreadable;
 * that is logged and left in place. The number types share one strict parser, and dates have their
 * own.
 */
#include "game/playerdata/StoredValue.h"

#include "engine/KeyValueStore.h"
#include "game/infra/Dbg.h"

#include <charconv>
#include <cstdio>

namespace {
engine::KeyValueStore& Store()
{
    // Fetched on each use rather than kept, so a change of the current store takes effect at once.
    return engine::KeyValueStore::Current();
}

std::string_view Trim(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

// Accepts a number only if it fills the whole text apart from surrounding blanks: " 42 " gives 42,
// while "42x", "" and a value too large for N fail.
template <class N> bool ParseNumber(std::string_view text, N& out)
{
    text = Trim(text);
    // std::from_chars takes a leading minus but not a plus, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // ec catches missing digits and overflow; comparing end catches leftover characters after a
    // valid number.
    return ec == std::errc() && end == text.data() + text.size();
}

void ReportBadText(const std::string& key, const std::string& text)
{
    Dbg::LogError("stored value " + key + " does not parse: \"" + text + "\"; nothing stored");
}
} // namespace

namespace storedvalue {
void ReportUnreadable(const std::string& key, const std::string& text, const std::string& problem)
{
    // Limits only the logged excerpt; the stored text keeps its full length.
    constexpr size_t kShown = 200;
    std::string shown = text.size() > kShown ? text.substr(0, kShown) + "…" : text;
    Dbg::LogError("stored value " + key + " is unreadable (" + problem +
                  "); using its default and keeping the stored text: " + shown);
}
} // namespace storedvalue

// --- BoolData ---
bool BoolData::Value() const
{
    // HasKey tells a stored 0 (false) from nothing stored, which must give the default even when
    // that is true.
    return Store().HasKey(key) ? Store().GetInt(key, 0) > 0 : defaultValue;
}
void BoolData::SetValue(bool v)
{
    Store().SetInt(key, v ? 1 : 0);
}
std::string BoolData::ToString() const
{
    return Value() ? "True" : "False";
}
bool BoolData::ResetValue(const std::string& text)
{
    SetValue(text != "0");
    return true;
}

// --- IntData ---
int32_t IntData::Value() const
{
    return Store().GetInt(key, defaultValue);
}
void IntData::SetValue(int32_t v)
{
    Store().SetInt(key, v);
}
std::string IntData::ToString() const
{
    return std::to_string(Value());
}
bool IntData::ResetValue(const std::string& text)
{
    int32_t v = 0;
    if (!ParseNumber(text, v)) {
        ReportBadText(key, text);
        return false;
    }
    SetValue(v);
    return true;
}

// --- LongData ---
int64_t LongData::Value() const
{
    // A missing key is normal and returns the default quietly; without this test it would go on to
    // the parser as empty text and be logged as unreadable.
    if (!Store().HasKey(key))
        return defaultValue;
    std::string text = Store().GetString(key, {});
    int64_t v = 0;
    if (ParseNumber(text, v))
        return v;
    storedvalue::ReportUnreadable(key, text, "not a decimal 64-bit integer");
    return defaultValue;
}
void LongData::SetValue(int64_t v)
{
    Store().SetString(key, std::to_string(v));
}
std::string LongData::ToString() const
{
    return std::to_string(Value());
}
bool LongData::ResetValue(const std::string& text)
{
    int64_t v = 0;
    if (!ParseNumber(text, v)) {
        ReportBadText(key, text);
        return false;
    }
    SetValue(v);
    return true;
}

// --- FloatData ---
float FloatData::Value() const
{
    return Store().GetFloat(key, defaultValue);
}
void FloatData::SetValue(float v)
{
    Store().SetFloat(key, v);
}
std::string FloatData::ToString() const
{
    char buf[32];
    // Without a precision argument std::to_chars writes the shortest text that restores the same
    // float, and 32 characters are enough for it. It adds no terminating zero, hence the string
    // built from buf and end.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, Value());
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
bool FloatData::ResetValue(const std::string& text)
{
    float v = 0;
    if (!ParseNumber(text, v)) {
        ReportBadText(key, text);
        return false;
    }
    SetValue(v);
    return true;
}

// --- StringData ---
std::string StringData::Value() const
{
    return Store().GetString(key, defaultValue);
}
void StringData::SetValue(const std::string& v)
{
    Store().SetString(key, v);
}
bool StringData::ResetValue(const std::string& text)
{
    // Any text is a valid string, so this cannot fail.
    SetValue(text);
    return true;
}

// --- DateTimeData ---
DateTimeValue DateTimeData::MinValue()
{
    using namespace std::chrono;
    return sys_days(year(1) / January / 1);
}

std::string DateTimeData::Format(DateTimeValue v)
{
    using namespace std::chrono;
    // floor rounds towards the earlier day even before 1970, so the time of day is never negative:
    // one second before the epoch gives day -1 and 23:59:59, where truncation would give day 0 and
    // minus one second.
    auto day = floor<days>(v);
    year_month_day ymd(day);
    hh_mm_ss hms(v - day);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

std::optional<DateTimeValue> DateTimeData::Parse(const std::string& raw)
{
    using namespace std::chrono;
    std::string_view t = Trim(raw);
    // Reads exactly len digits at pos. The digit loop is needed because std::from_chars alone
    // would stop early at "2-" or accept a minus sign.
    auto field = [&](size_t pos, size_t len, int& out) {
        if (pos + len > t.size())
            return false;
        for (size_t i = pos; i < pos + len; ++i)
            if (t[i] < '0' || t[i] > '9')
                return false;
        return std::from_chars(t.data() + pos, t.data() + pos + len, out).ec == std::errc();
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The order matters: the length test comes before t[4] and t[7] are read. The fixed positions
    // also demand leading zeros, so "2024-3-5" is refused.
    if (!field(0, 4, y) || t.size() < 10 || t[4] != '-' || !field(5, 2, mo) || t[7] != '-' || !field(8, 2, d))
        return std::nullopt;
    // Ten characters are a date alone, which leaves the time at 00:00:00. Otherwise the length
    // must be exactly 19, tested before t[10] is read, so fractions of a second or a zone suffix
    // are refused.
    if (t.size() != 10) {
        if (t.size() != 19 || (t[10] != ' ' && t[10] != 'T') || !field(11, 2, h) || t[13] != ':' || !field(14, 2, mi) ||
            t[16] != ':' || !field(17, 2, s))
            return std::nullopt;
    }
    year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ok() knows month lengths and leap years, so 2023-02-29 fails and 2024-02-29 passes. It also
    // accepts year 0, which lies before MinValue and is excluded separately.
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return sys_days(ymd) + hours(h) + minutes(mi) + seconds(s);
}

DateTimeValue DateTimeData::Value() const
{
    if (Store().HasKey(key)) {
        std::string text = Store().GetString(key, {});
        if (auto v = Parse(text))
            return *v;
        storedvalue::ReportUnreadable(key, text, "not a date-time");
    }
    // Nothing stored reads as the earliest date-time, whatever the default text says.
    return MinValue();
}
void DateTimeData::SetValue(DateTimeValue v)
{
    // Always writes the full form, so a reset from "2024-03-05" is stored as "2024-03-05
    // 00:00:00".
    Store().SetString(key, Format(v));
}
std::string DateTimeData::ToString() const
{
    return Format(Value());
}
bool DateTimeData::ResetValue(const std::string& text)
{
    auto v = Parse(text);
    if (!v) {
        ReportBadText(key, text);
        return false;
    }
    SetValue(*v);
    return true;
}
