/*
 * Builds, seals and opens request bodies and reads settings files. On the way out WriteJsonObject
 * makes the plain text, with AppendJsonString escaping names and text values, and SealBody
 * encrypts it and encodes the result; OpenBody reverses only the sealing and leaves the JSON
 * unparsed. ReadConfigFile does the file checks and hands the text to ParseConfig. The functions
 * share no mutable state, and failures come back as an empty text or nullopt, so a caller has to
 * test the result before using it.
 */
#include "wire/Wire.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace wire {

namespace {

// Writes only the low 16 bits of unit, so a code point above 0xFFFF must be split into surrogates
// by the caller first.
void AppendU16(std::string& out, uint32_t unit)
{
    static const char* hex = "0123456789ABCDEF";
    out += "\\u";
    out.push_back(hex[(unit >> 12) & 15]);
    out.push_back(hex[(unit >> 8) & 15]);
    out.push_back(hex[(unit >> 4) & 15]);
    out.push_back(hex[unit & 15]);
}

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i. Invalid input
// (stray continuation, overlong form, surrogate, beyond U+10FFFF, truncated) yields U+FFFD
// and consumes one byte.
uint32_t NextCodePoint(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    uint32_t cp = 0, min = 0;
    // The lead byte gives the length and the first payload bits; min is the smallest value that
    // needs that length. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // i still stands on the lead byte here, so a rejected sequence is skipped byte by byte: C0 80
    // decodes to 0, below min 0x80, and ends up as two U+FFFD, one for each byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(len);
    return cp;
}

std::string Trim(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        --b;
    return std::string(s.substr(a, b - a));
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8)
{
    out.push_back('"');
    size_t i = 0;
    while (i < utf8.size()) {
        const char c = utf8[i];
        // These bytes can be matched before decoding because i is at the start of a sequence and
        // UTF-8 never uses ASCII bytes inside a longer one.
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\b': out += "\\b"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\f': out += "\\f"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        default: break;
        }
        const uint32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0x20 && cp <= 0x7E) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x10000) {
            AppendU16(out, cp);
        } else {
            // Surrogate pair: U+1F600 leaves v = 0xF600, whose upper ten bits 0x3D give D83D and
            // lower ten bits 0x200 give DE00.
            const uint32_t v = cp - 0x10000;
            AppendU16(out, 0xD800 + (v >> 10));
            AppendU16(out, 0xDC00 + (v & 0x3FF));
        }
    }
    out.push_back('"');
}

std::string WriteJsonObject(const Fields& fields)
{
    if (fields.empty())
        return {};
    std::string out;
    out.reserve(32 * fields.size());
    out.push_back('{');
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first)
            out.push_back(',');
        first = false;
        AppendJsonString(out, name);
        out.push_back(':');
        if (auto* i = std::get_if<int32_t>(&value))
            out += std::to_string(*i);
        else if (auto* l = std::get_if<int64_t>(&value))
            out += std::to_string(*l);
        else if (auto* s = std::get_if<std::string>(&value))
            AppendJsonString(out, *s);
        else
            out += "null";
    }
    out.push_back('}');
    return out;
}

std::optional<ciphers::Bytes> HexToBytes(std::string_view hex)
{
    // Spaces go before the digits are paired, so they may stand anywhere: "A BC" becomes AB and
    // 0C. Empty input gives empty bytes, not nullopt.
    std::string digits;
    digits.reserve(hex.size());
    for (char c : hex)
        if (c != ' ')
            digits.push_back(c);
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    ciphers::Bytes out;
    out.reserve(digits.size() / 2 + 1);
    for (size_t i = 0; i < digits.size(); i += 2) {
        const int hi = val(digits[i]);
        if (hi < 0)
            return std::nullopt;
        if (i + 1 == digits.size()) {
            out.push_back(static_cast<uint8_t>(hi));
            break;
        }
        const int lo = val(digits[i + 1]);
        if (lo < 0)
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

std::optional<ciphers::Bytes> ParseRequestKey(std::string_view hex)
{
    if (hex.size() != 2 * KeyBytes)
        return std::nullopt;
    auto b = HexToBytes(hex);
    if (!b || b->size() != KeyBytes)
        return std::nullopt;
    return b;
}

// GCM loses its protection when a nonce is used twice under one key, so a caller that passes its
// own must keep it unique. An empty result means failure, since even an empty plain text seals to
// 28 bytes.
std::string SealBody(std::string_view plain, const ciphers::Bytes& key, const ciphers::Bytes& nonce)
{
    auto sealed = ciphers::Aes256GcmSeal(plain, key, nonce);
    if (!sealed)
        return {};
    return ciphers::Base64Encode(*sealed);
}

std::string SealBody(std::string_view plain, const ciphers::Bytes& key)
{
    auto nonce = ciphers::SecureRandom(NonceBytes);
    if (nonce.size() != NonceBytes)
        return {};
    return SealBody(plain, key, nonce);
}

std::optional<std::string> OpenBody(std::string_view base64, const ciphers::Bytes& key)
{
    auto raw = ciphers::Base64Decode(base64);
    // 28 bytes is the least possible: nonce and tag around an empty plain text.
    if (!raw || raw->size() < NonceBytes + TagBytes)
        return std::nullopt;
    return ciphers::Aes256GcmOpen(*raw, key);
}

std::optional<std::map<std::string, std::string>> ParseConfig(std::string_view text, std::string& error)
{
    std::map<std::string, std::string> out;
    size_t lineNo = 0, pos = 0;
    // pos equals text.size() when the text ends in a newline; that last empty line is skipped and
    // the next pos ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        ++lineNo;
        const std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // The first '=' splits, so a=b=c gives the value b=c; a '#' after the value stays part of
        // it, and an empty value is accepted.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = "line " + std::to_string(lineNo) + ": expected key = value";
            return std::nullopt;
        }
        std::string key = Trim(std::string_view(line).substr(0, eq));
        std::string value = Trim(std::string_view(line).substr(eq + 1));
        if (key.empty()) {
            error = "line " + std::to_string(lineNo) + ": empty key";
            return std::nullopt;
        }
        if (!out.emplace(key, std::move(value)).second) {
            error = "line " + std::to_string(lineNo) + ": " + key + " given twice";
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::map<std::string, std::string>> ReadConfigFile(const std::string& path, std::string& error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    // Any permission bit for group or others refuses the file, write and execute included: 0640
    // fails, 0600 and 0400 pass.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        error = path + " may be read by others; it holds a key (chmod 600 it)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string inner;
    auto r = ParseConfig(ss.str(), inner);
    if (!r)
        error = path + ": " + inner;
    return r;
}

}  // namespace wire
