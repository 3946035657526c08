#include "game/infra/Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fmtx {

namespace {
std::string Render(const Arg& a, std::string_view formatSpec)
{
    char kind = formatSpec.empty() ? 0 : static_cast<char>(formatSpec[0] | 0x20);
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
}  // namespace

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
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        std::string_view inner = format.substr(i + 1, close - i - 1);
        std::string_view formatSpec;
        if (auto colon = inner.find(':'); colon != std::string_view::npos) {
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
        std::string rendered = ok && index < args.size() ? Render(args[index], formatSpec) : std::string();
        if (!ok || index >= args.size() || (rendered.empty() && !formatSpec.empty()))
            out.append(format.substr(i, close - i + 1));
        else
            out.append(rendered);
        i = close;
    }
    return out;
}

}  // namespace fmtx
