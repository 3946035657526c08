// Composite formatting in the table texts' own style: "{0}", "{1:d2}", "{0:f1}", "{{" for "{".
// Table and language texts carry such placeholders, so the game formats them at run time.
// "{0|level|levels}" is the word a count needs: the forms in the order of the current
// language's plural rule, one of them picked by argument 0's number
// ("Win {0} {0|level|levels}" → "Win 1 level", "Win 5 levels"). The rule is the localisation's
// (localisation/Plural.h, installed by the language data when it is linked in); until then
// one/other, as in English.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fmtx {

using Arg = std::variant<int64_t, double, std::string>;

// The form's position (0-based) a count n takes in the current language.
using PluralRule = size_t (*)(int64_t n);
// Installs the rule "{0|…|…}" picks by (nullptr: one/other); returns the previous one.
PluralRule SetPluralRule(PluralRule rule);

// Unknown or out-of-range placeholders are left as written.
std::string FormatArgs(std::string_view format, const std::vector<Arg>& args);

inline Arg ToArg(int v) { return int64_t{v}; }
inline Arg ToArg(long v) { return int64_t{v}; }
inline Arg ToArg(long long v) { return int64_t{v}; }
inline Arg ToArg(unsigned v) { return int64_t{v}; }
inline Arg ToArg(float v) { return double{v}; }
inline Arg ToArg(double v) { return v; }
inline Arg ToArg(const char* v) { return std::string(v); }
inline Arg ToArg(std::string v) { return v; }
inline Arg ToArg(std::string_view v) { return std::string(v); }

// The argument numbers the text shows as a value ("{0}", "{1:d2}"; a "{0|…}" word choice alone
// does not show the number), in ascending order.
std::vector<size_t> ShownArgs(std::string_view format);

template <class... A>
std::string Format(std::string_view format, A&&... args)
{
    return FormatArgs(format, {ToArg(std::forward<A>(args))...});
}

}  // namespace fmtx
