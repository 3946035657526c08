// An answer's JSON object written straight into its text, keys in the order given, without
// whitespace — what the store thread sends back, built without a document tree in between.
// Keys are the server's own names (written as they stand); texts are escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wire/Wire.h"

namespace server {

class JsonOut {
public:
    JsonOut() { text.reserve(256); text.push_back('{'); }
    JsonOut& Int(std::string_view key, int64_t v)
    {
        Key(key);
        text += std::to_string(v);
        return *this;
    }
    JsonOut& Bool(std::string_view key, bool v)
    {
        Key(key);
        text += v ? "true" : "false";
        return *this;
    }
    JsonOut& Text(std::string_view key, std::string_view v)
    {
        Key(key);
        wire::AppendJsonString(text, v);
        return *this;
    }
    // A value that is JSON already (a nested object, or null).
    JsonOut& Raw(std::string_view key, std::string_view json)
    {
        Key(key);
        text += json;
        return *this;
    }
    std::string Done()
    {
        text.push_back('}');
        return std::move(text);
    }

private:
    void Key(std::string_view key)
    {
        if (text.size() > 1)
            text.push_back(',');
        text.push_back('"');
        text += key;
        text += "\":";
    }
    std::string text;
};

}  // namespace server
