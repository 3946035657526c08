// How deeply a JSON text nests its lists and objects, found without parsing it. The readers of
// outside JSON (tables, saved values, server answers, schedules, requests to the lab) refuse a
// text nested deeper than they can ever need: the JSON library parses any depth, but copying,
// printing or destroying such a value recurses once per level and would run out of stack.
// Header-only; thread-safe.
#pragma once

#include <cstddef>
#include <string_view>

namespace jsondepth {

// Deep enough for any document of the game's, shallow enough for every reader.
inline constexpr int kMaxDepth = 100;

// True when the text nests lists and objects more than maxDepth levels deep (brackets inside
// strings do not count). Says nothing else about whether the text is valid JSON.
inline bool TooDeep(std::string_view text, int maxDepth = kMaxDepth)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace jsondepth
