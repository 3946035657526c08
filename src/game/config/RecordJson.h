// Reading table records from JSON by their field lists (XlsxInfo.h), shared by the game's
// loader and the table tool. A field missing from a record keeps its zero value (0, false,
// empty text, empty list); a field of the wrong type throws ConfigError naming the table, the
// record's position and the field. The strict reading (the tool's) also refuses unknown fields.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/config/ConfigError.h"

namespace recordjson {

using Json = nlohmann::json;

// "record 3 (id 7)": the 1-based position and, when the record has one, its key.
inline std::string RecordName(const Json& obj, size_t index)
{
    std::string s = "record " + std::to_string(index + 1);
    if (obj.is_object()) {
        for (const char* k : {"id", "Id", "Key"}) {
            auto it = obj.find(k);
            if (it == obj.end())
                continue;
            if (it->is_number_integer())
                return s + " (" + k + " " + std::to_string(it->get<int64_t>()) + ")";
            if (it->is_string())
                return s + " (" + k + " \"" + it->get<std::string>() + "\")";
        }
    }
    return s;
}

namespace detail {

template <class I>
bool IntegerFits(const Json& j)
{
    if (j.is_number_unsigned())
        return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<I>::max());
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        return v >= std::numeric_limits<I>::min() && v <= std::numeric_limits<I>::max();
    }
    return false;
}

inline bool Read(const Json& j, int32_t& out)
{
    if (!IntegerFits<int32_t>(j))
        return false;
    out = static_cast<int32_t>(j.get<int64_t>());
    return true;
}
inline bool Read(const Json& j, int64_t& out)
{
    if (!IntegerFits<int64_t>(j))
        return false;
    out = j.get<int64_t>();
    return true;
}
inline bool Read(const Json& j, float& out)
{
    if (!j.is_number())
        return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(d);
    return true;
}
inline bool Read(const Json& j, bool& out)
{
    if (!j.is_boolean())
        return false;
    out = j.get<bool>();
    return true;
}
inline bool Read(const Json& j, std::string& out)
{
    if (!j.is_string())
        return false;
    out = j.get<std::string>();
    return true;
}
template <class E>
bool Read(const Json& j, std::vector<E>& out)
{
    if (!j.is_array())
        return false;
    std::vector<E> v(j.size());
    for (size_t i = 0; i < j.size(); ++i)
        if (!Read(j[i], v[i]))
            return false;
    out = std::move(v);
    return true;
}

inline const char* KindName(const int32_t*) { return "a 32-bit integer"; }
inline const char* KindName(const int64_t*) { return "a 64-bit integer"; }
inline const char* KindName(const float*) { return "a number"; }
inline const char* KindName(const bool*) { return "true or false"; }
inline const char* KindName(const std::string*) { return "a text"; }
inline const char* KindName(const std::vector<int32_t>*) { return "a list of 32-bit integers"; }
inline const char* KindName(const std::vector<std::string>*) { return "a list of texts"; }

template <class T>
struct FieldReader {
    const Json& obj;
    T& record;
    const std::string& where;
    template <class M>
    void operator()(const char* name, M T::*member)
    {
        auto it = obj.find(name);
        if (it == obj.end())
            return;
        if (!Read(*it, record.*member))
            throw ConfigError(where + ": field \"" + name + "\" must be " + KindName(&(record.*member)) + ", not " +
                              it->dump());
    }
};

struct FieldNames {
    std::vector<std::string> names;
    template <class P>
    void operator()(const char* name, P)
    {
        names.emplace_back(name);
    }
};

}  // namespace detail

template <class T>
std::vector<std::string> FieldNamesOf()
{
    detail::FieldNames n;
    T::Fields(n);
    return n.names;
}

// Reads record `index` of `table` from obj. strict: a key that is not a field is an error.
template <class T>
T ReadRecord(const Json& obj, const std::string& table, size_t index, bool strict)
{
    const std::string where = table + ": " + RecordName(obj, index);
    if (!obj.is_object())
        throw ConfigError(where + ": is not a JSON object");
    if (strict) {
        const auto names = FieldNamesOf<T>();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (std::find(names.begin(), names.end(), it.key()) == names.end())
                throw ConfigError(where + ": unknown field \"" + it.key() + "\"");
    }
    T record{};
    detail::FieldReader<T> reader{obj, record, where};
    T::Fields(reader);
    return record;
}

// The records of a document {"data": [...]}, in file order.
template <class T>
std::vector<T> ReadDocument(const Json& doc, const std::string& table, bool strict)
{
    if (!doc.is_object())
        throw ConfigError(table + ": the document is not a JSON object");
    auto it = doc.find("data");
    if (it == doc.end() || !it->is_array())
        throw ConfigError(table + ": the document has no \"data\" list");
    if (strict && doc.size() != 1)
        throw ConfigError(table + ": the document may hold only the key \"data\"");
    std::vector<T> out;
    out.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i)
        out.push_back(ReadRecord<T>((*it)[i], table, i, strict));
    return out;
}

}  // namespace recordjson
