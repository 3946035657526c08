/*
 * Expands numbered placeholders in a text with typed arguments. FormatArgs scans once from left to
 * right, sending a plain or specified placeholder to Render and a word choice to PluralForm, which
 * turns the argument into a count and asks the installed rule for a position. An empty result from
 * Render for a given spec means it was refused, and the placeholder is then copied unchanged.
 * ShownArgs scans separately and formats nothing.
 */
#include "game/infra/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace fmtx {

namespace {
size_t OneOther(int64_t n) { return n == 1 || n == -1 ? 0 : 1; }

// Constant-initialised, so a rule installed during another file's static initialisation is not
// overwritten later. Null selects OneOther.
constinit PluralRule pluralRule = nullptr;

std::string Render(const Arg& a, std::string_view formatSpec)
{
    // Setting bit 0x20 lowers the letter, so "D2" and "d2" act alike; 0 means no spec was given.
    char kind = formatSpec.empty() ? 0 : static_cast<char>(formatSpec[0] | 0x20);
    // -1 marks a missing digit count, which becomes a width of 1 for 'd' and two decimals for 'f'.
    int digits = -1;
    if (formatSpec.size() > 1) {
        digits = 0;
        for (char c : formatSpec.substr(1)) {
            if (c < '0' || c > '9')
                return {};
            digits = digits * 10 + (c - '0');
        }
    }
    char buf[512];
    if (digits > 400)
        return {};
    if (auto* i = std::get_if<int64_t>(&a)) {
        if (kind == 'd') {
            std::snprintf(buf, sizeof buf, "%0*lld", digits < 0 ? 1 : digits, static_cast<long long>(*i));
            // For -5 with "d3" the call above gives "-05", as the width counts the sign; this one
            // overwrites it with "-005".
            if (*i < 0 && digits > 0)  // C# puts the sign before the padding
                std::snprintf(buf, sizeof buf, "-%0*lld", digits, -static_cast<long long>(*i));
            return buf;
        }
        if (kind == 'f') {
            std::snprintf(buf, sizeof buf, "%.*f", digits < 0 ? 2 : digits, static_cast<double>(*i));
            return buf;
        }
        return std::to_string(*i);
    }
    if (auto* d = std::get_if<double>(&a)) {
        if (kind == 'f') {
            std::snprintf(buf, sizeof buf, "%.*f", digits < 0 ? 2 : digits, *d);
            return buf;
        }
        if (kind == 'd') {
            std::snprintf(buf, sizeof buf, "%0*lld", digits < 0 ? 1 : digits, static_cast<long long>(*d));
            return buf;
        }
        // Shortest form that reads back the same, as a general format does.
        for (int p = 1; p <= 17; ++p) {
            std::snprintf(buf, sizeof buf, "%.*g", p, *d);
            if (std::strtod(buf, nullptr) == *d)
                break;
        }
        return buf;
    }
    return std::get<std::string>(a);
}

// The whole number an argument counts, if it is one ("21" counts too: screens pass text).
std::optional<int64_t> CountOf(const Arg& a)
{
    if (auto* i = std::get_if<int64_t>(&a))
        return *i;
    if (auto* d = std::get_if<double>(&a))
        return std::floor(*d) == *d ? std::optional<int64_t>(static_cast<int64_t>(*d)) : std::nullopt;
    const std::string& s = std::get<std::string>(a);
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // The whole text must be consumed: "21" counts as 21, while "21 x" has no count.
    if (s.empty() || end != s.c_str() + s.size())
        return std::nullopt;
    return v;
}

// "{0|level|levels}": the form the current language uses for the count of argument 0.
std::string PluralForm(std::string_view forms, const Arg& a)
{
    // Holds at least one entry even for empty forms, so size() - 1 below cannot wrap.
    std::vector<std::string_view> list;
    for (size_t start = 0;;) {
        const size_t bar = forms.find('|', start);
        list.push_back(forms.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    const auto n = CountOf(a);
    const PluralRule rule = pluralRule ? pluralRule : OneOther;
    const size_t pick = n ? rule(*n) : list.size() - 1;  // a fraction or a word: the general form
    // Clamped because a rule may name more forms than the text supplies; the last one then serves.
    return std::string(list[std::min(pick, list.size() - 1)]);
}
}  // namespace

// Returns the old rule so that a caller can put it back.
PluralRule SetPluralRule(PluralRule rule) { return std::exchange(pluralRule, rule); }

std::string FormatArgs(std::string_view format, const std::vector<Arg>& args)
{
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out.push_back('}');
            ++i;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        size_t close = format.find('}', i);
        // With no closing brace, the rest of the text is copied as it stands.
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        std::string_view inner = format.substr(i + 1, close - i - 1);
        std::string_view formatSpec;
        std::string_view forms;
        // The bar is looked for before the colon, so word forms may themselves contain a colon.
        const bool choice = inner.find('|') != std::string_view::npos;
        if (choice) {
            const size_t bar = inner.find('|');
            forms = inner.substr(bar + 1);
            inner = inner.substr(0, bar);
        } else if (auto colon = inner.find(':'); colon != std::string_view::npos) {
            formatSpec = inner.substr(colon + 1);
            inner = inner.substr(0, colon);
        }
        size_t index = 0;
        bool ok = !inner.empty();
        for (char d : inner) {
            if (d < '0' || d > '9') {
                ok = false;
                break;
            }
            index = index * 10 + static_cast<size_t>(d - '0');
        }
        // A choice with a bad or out-of-range index falls through and is copied as written below.
        if (choice && ok && index < args.size()) {
            out.append(PluralForm(forms, args[index]));
            i = close;
            continue;
        }
        std::string rendered = ok && index < args.size() ? Render(args[index], formatSpec) : std::string();
        // An empty rendering counts as refusal only when a spec was given; "{0}" with an empty
        // string simply prints nothing.
        if (!ok || index >= args.size() || (rendered.empty() && !formatSpec.empty()))
            out.append(format.substr(i, close - i + 1));
        else
            out.append(rendered);
        i = close;
    }
    return out;
}

std::vector<size_t> ShownArgs(std::string_view format)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '{')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '{') {
            ++i;
            continue;
        }
        size_t j = i + 1, index = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            index = index * 10 + static_cast<size_t>(format[j++] - '0');
        // Needs at least one digit, then '}' or ':', which leaves out word choices.
        if (j > i + 1 && j < format.size() && (format[j] == '}' || format[j] == ':'))
            out.push_back(index);
    }
    // Sorted first because unique drops only neighbouring repeats: "{1} {0} {1}" gives 0, 1.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace fmtx
