/*
 * Turns stored text into JSON and copies single values into C++ fields, refusing a value of the
 * wrong type instead of converting it. The narrower readers build on the wider ones: int32_t goes
 * through int64_t and float through double, so the type check sits in one place. A failed check
 * throws before the output is assigned, so the caller's variable keeps its old value.
 */
#include "game/playerdata/StoredJson.h"
#include "engine/JsonDepth.h"

#include <limits>

namespace storedjson {

namespace {
[[noreturn]] void Wrong(const Json& j, std::string_view where, const char* wanted)
{
    // The path is empty when the value is the whole document, so a general word stands in for it.
    std::string name = where.empty() ? std::string("value") : std::string(where);
    throw Error(name + " is " + j.type_name() + ", not " + wanted);
}
} // namespace

Json Parse(const std::string& text)
{
    // Checked on the raw text, before the parser builds a tree from it.
    if (jsondepth::TooDeep(text))
        throw Error("malformed JSON: nested too deeply");
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // The library's exception is rethrown as Error, so callers of Parse need to catch only one
        // type for bad text.
        throw Error(std::string("malformed JSON: ") + e.what());
    }
}

void Read(const Json& j, int64_t& out, std::string_view where)
{
    // The library keeps non-negative parsed integers as unsigned. Without this branch
    // 9223372036854775808 would wrap to a negative int64_t instead of being refused.
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            throw Error(std::string(where) + " is out of range");
        out = static_cast<int64_t>(u);
        return;
    }
    // A number written with a fraction or exponent is a float to the library, so 3.0 is refused
    // here too.
    if (!j.is_number_integer())
        Wrong(j, where, "an integer");
    out = j.get<int64_t>();
}

void Read(const Json& j, int32_t& out, std::string_view where)
{
    int64_t v = 0;
    Read(j, v, where);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw Error(std::string(where) + " is out of range of a 32-bit integer");
    out = static_cast<int32_t>(v);
}

void Read(const Json& j, double& out, std::string_view where)
{
    // Integers pass as well: a stored 3 reads as 3.0.
    if (!j.is_number())
        Wrong(j, where, "a number");
    out = j.get<double>();
}

void Read(const Json& j, float& out, std::string_view where)
{
    double d = 0;
    Read(j, d, where);
    out = static_cast<float>(d);
}

void Read(const Json& j, bool& out, std::string_view where)
{
    if (!j.is_boolean())
        Wrong(j, where, "a boolean");
    out = j.get<bool>();
}

void Read(const Json& j, std::string& out, std::string_view where)
{
    if (!j.is_string())
        Wrong(j, where, "a string");
    out = j.get<std::string>();
}

void RequireObject(const Json& j, std::string_view where)
{
    if (!j.is_object())
        Wrong(j, where, "an object");
}

} // namespace storedjson
