/*
 * Converts between plain text and text with escapes by way of UTF-16: both directions decode UTF-8
 * into 16-bit units, work unit by unit and encode back to UTF-8. An escape therefore holds one
 * unit, and a character above U+FFFF travels as two escapes that ToString joins again. Malformed
 * UTF-8 and lone surrogates become U+FFFD, while HexStringToChar rejects bad input by throwing.
 */
#include "game/localisation/UTF8String.h"

#include <cstdio>
#include <stdexcept>

namespace {

// UTF-8 → UTF-16; an invalid byte sequence becomes U+FFFD.
std::u16string ToUtf16(std::string_view s)
{
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // These defaults are the answer to a bad sequence: one U+FFFD and a step of a single byte,
        // so a valid character right behind the bad byte is still read.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            // The high bits of the lead byte give the sequence length; 0 marks a stray
            // continuation byte or an impossible lead byte.
            size_t need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
            if (need && i + need <= s.size()) {
                // The shift leaves the lead byte's payload: 5 bits for a length of 2, 4 bits for 3
                // and 3 bits for 4.
                char32_t v = b & (0x7F >> need);
                bool ok = true;
                for (size_t k = 1; k < need; ++k) {
                    const auto c = static_cast<unsigned char>(s[i + k]);
                    if ((c & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (c & 0x3F);
                }
                // Indexed by length, this holds the smallest code point that needs so many bytes.
                // It refuses overlong forms: C0 80 decodes to 0, which is below 0x80. Encoded
                // surrogates and values above 0x10FFFF are refused with them.
                const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
                if (ok && v >= minimum[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        // Beyond 16 bits the code point is split into a surrogate pair: U+1F600 leaves 0xF600,
        // which gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// Checks nothing itself: the caller must pass no surrogate and nothing above 0x10FFFF, as ToUtf8
// does.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string ToUtf8(const std::u16string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        // A high surrogate is joined only with a low one directly behind it, and the extra step of
        // i consumes that second unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

bool IsHex(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

UTF8String UTF8String::ValueOf(std::string_view text)
{
    // Units that stay as they are gather here and are encoded in one go before the next escape,
    // which keeps the order. Surrogates lie above 0x1000, so none can end up in this run.
    std::u16string kept;
    std::string out;
    for (char16_t u : ToUtf16(text)) {
        if (u >= 0x1000) {
            out += ToUtf8(kept);
            kept.clear();
            // An escape is six characters, so with the terminator it takes 7 of the 8 bytes.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(u));
            out += buf;
        } else {
            kept.push_back(u);
        }
    }
    out += ToUtf8(kept);
    return UTF8String(std::move(out));
}

char16_t UTF8String::HexStringToChar(std::string_view hex)
{
    if (hex.empty() || hex.size() > 4)
        throw std::invalid_argument("HexStringToChar: \"" + std::string(hex) + "\" is not 1 to 4 hex digits");
    unsigned v = 0;
    for (char c : hex) {
        if (!IsHex(static_cast<char16_t>(c)))
            throw std::invalid_argument("HexStringToChar: \"" + std::string(hex) + "\" is not hexadecimal");
        // Setting bit 0x20 makes a letter lower case, so 'F' and 'f' both give 15. At most four
        // digits means the value fits 16 bits.
        v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return static_cast<char16_t>(v);
}

std::string UTF8String::ToString() const
{
    const std::u16string in = ToUtf16(escaped);
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (c != u'\\' || i + 1 >= in.size()) {
            out.push_back(c);  // a trailing lone backslash stays as written
            continue;
        }
        const char16_t e = in[++i];
        switch (e) {
        case u'u':
        case u'U':
            if (i + 4 < in.size() && IsHex(in[i + 1]) && IsHex(in[i + 2]) && IsHex(in[i + 3]) && IsHex(in[i + 4])) {
                std::string hex;
                for (int k = 1; k <= 4; ++k)
                    hex.push_back(static_cast<char>(in[i + k]));
                out.push_back(HexStringToChar(hex));
                i += 4;
            } else {
                out.push_back(e);
            }
            break;
        case u'n': out.push_back(u'\n'); break;
        case u'r': out.push_back(u'\r'); break;
        case u't': out.push_back(u'\t'); break;
        case u'0': out.push_back(u'\0'); break;
        default: out.push_back(e); break;  // ' " / \ and any other character stand for themselves
        }
    }
    return ToUtf8(out);
}
