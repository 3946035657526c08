/*
 * Turns the body of a server answer into a record. Read parses it and hands the JSON object to
 * from_json, where Int and Text fill the fields and throw on a wrong type; Read catches and logs
 * that, so the caller gets a whole record or nullopt, not a partly filled one. ParseDateTime
 * stands apart: it does calendar arithmetic on the text as written and applies no time zone.
 */
#include "game/net/HttpInfo.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/infra/Dbg.h"
#include "engine/JsonDepth.h"

namespace HttpInfo {
namespace {

// A missing or null key leaves out untouched, which is how the record keeps its default. A number
// written with a fraction, even 3.0, counts as a wrong type.
void Int(const nlohmann::json& j, const char* key, int32_t& out)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return;
    if (it->is_number_integer()) {
        // Unsigned values are compared as unsigned, because one above INT64_MAX would wrap when
        // read as int64_t: 18446744073709551615 would turn into -1 and pass the range test.
        if (it->is_number_unsigned() ? it->get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                     : (it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX)) {
            out = static_cast<int32_t>(it->get<int64_t>());
            return;
        }
    }
    throw std::runtime_error(std::string("\"") + key + "\" is not a 32-bit integer");
}

void Text(const nlohmann::json& j, const char* key, std::string& out)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return;
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    out = it->get<std::string>();
}

template <class T>
std::optional<T> Read(const std::string& body, const char* what)
{
    // The last argument makes parse return a discarded value instead of throwing. That value, and
    // the null used for a body that TooDeep flags, are not objects, so both end in the check
    // below.
    auto j = jsondepth::TooDeep(body) ? nlohmann::json() : nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) {
        Dbg::LogError(std::string(what) + " answer is not a JSON object");
        return std::nullopt;
    }
    try {
        return j.get<T>();
    } catch (const std::exception& ex) {
        Dbg::LogError(std::string(what) + " answer unreadable: " + ex.what());
        return std::nullopt;
    }
}

// Days since 1970-01-01. Years are counted from March, which puts the leap day last, and grouped
// into eras of 400 years with 146097 days each. For 1970-01-01, y becomes 1969, era 4, yoe 369,
// doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

void from_json(const nlohmann::json& j, LoginInfo& r)
{
    if (!j.is_object())
        throw std::runtime_error("login record is not an object");
    Int(j, "Level", r.Level);
    Int(j, "Usd", r.Usd);
    Int(j, "Strength", r.Strength);
    Int(j, "Strength_", r.Strength_);
    Int(j, "Milliseconds", r.Milliseconds);
    Int(j, "Milliseconds_", r.Milliseconds_);
    Int(j, "DailyADStrength", r.DailyADStrength);
    Int(j, "StrengthAdv", r.StrengthAdv);
    Int(j, "GCount", r.GCount);
    Int(j, "Dayth", r.Dayth);
    Int(j, "Days", r.Days);
    if (auto it = j.find("LvRwd"); it != j.end() && !it->is_null())
        r.LvRwd = it->get<UserInfo::PassRewardInfo>();
    if (auto it = j.find("SpinRwd"); it != j.end() && !it->is_null())
        r.SpinRwd = it->get<UserInfo::WheelRewardInfo>();
    Int(j, "N1", r.N1);
    Text(j, "NowTime", r.NowTime);
}

void from_json(const nlohmann::json& j, RegisterInfo& r)
{
    // The cast selects the LoginInfo overload; without it this function would call itself without
    // end.
    from_json(j, static_cast<LoginInfo&>(r));
    Text(j, "Token", r.Token);
}

std::optional<LoginInfo> ReadLoginInfo(const std::string& body) { return Read<LoginInfo>(body, "login"); }
std::optional<RegisterInfo> ReadRegisterInfo(const std::string& body) { return Read<RegisterInfo>(body, "register"); }

std::optional<int64_t> ParseDateTime(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    char sep = 0;
    // %n is not counted in the result, so 7 means that every field was read and that used holds
    // the offset just behind the seconds.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s, &used) != 7)
        return std::nullopt;
    // A second of 60 is accepted for leap seconds and counts as the start of the next minute.
    if ((sep != ' ' && sep != 'T') || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 ||
        mi < 0 || s < 0)
        return std::nullopt;
    int64_t ms = 0;
    size_t rest = static_cast<size_t>(used);
    if (rest < text.size() && text[rest] == '.') {
        // The scale falls to 0 after three digits, so ".5" adds 500 ms, ".1239" adds 123 and
        // further digits add nothing.
        int scale = 100;
        for (++rest; rest < text.size() && text[rest] >= '0' && text[rest] <= '9'; ++rest, scale /= 10)
            ms += (text[rest] - '0') * scale;
    }
    // Anything left over, such as a "Z" or a zone offset, makes the text unreadable.
    if (rest != text.size())
        return std::nullopt;
    const int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return ((days * 24 + h) * 60 + mi) * 60000 + int64_t{s} * 1000 + ms;
}

}  // namespace HttpInfo
