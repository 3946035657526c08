// Strict reading of JSON that the game stored itself: members may come in any order and
// unknown members are ignored, but every value must have the JSON type of its C++ field
// (an integer field takes only a JSON integer within range, a text field only a string) and
// every member a record declares must be present. Anything else throws storedjson::Error
// naming the member, so the caller can report it with the key and fall back to a default.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace storedjson {

using Json = nlohmann::json;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses text as one JSON document; malformed text throws Error with the parser's message.
Json Parse(const std::string& text);

void Read(const Json& j, int32_t& out, std::string_view where);
void Read(const Json& j, int64_t& out, std::string_view where);
void Read(const Json& j, float& out, std::string_view where);
void Read(const Json& j, double& out, std::string_view where);
void Read(const Json& j, bool& out, std::string_view where);
void Read(const Json& j, std::string& out, std::string_view where);

// Records opt in with a free function ReadStored(const Json&, T&, std::string_view where)
// found by argument-dependent lookup.
template <class T>
requires requires(const Json& j, T& t, std::string_view w)
{
    ReadStored(j, t, w);
}
void Read(const Json& j, T& out, std::string_view where)
{
    ReadStored(j, out, where);
}

template <class T> void Read(const Json& j, std::vector<T>& out, std::string_view where)
{
    if (!j.is_array())
        throw Error(std::string(where) + " is " + j.type_name() + ", not an array");
    std::vector<T> items;
    items.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        T item{};
        Read(j[i], item, std::string(where) + "[" + std::to_string(i) + "]");
        items.push_back(std::move(item));
    }
    out = std::move(items);
}

// The object j itself (throws when j is not an object).
void RequireObject(const Json& j, std::string_view where);

// Member name of object j, which must be present.
template <class T> void Member(const Json& j, const char* name, T& out, std::string_view where = {})
{
    RequireObject(j, where);
    auto it = j.find(name);
    std::string path = where.empty() ? std::string(name) : std::string(where) + "." + name;
    if (it == j.end())
        throw Error("member \"" + path + "\" is missing");
    Read(*it, out, path);
}

} // namespace storedjson
