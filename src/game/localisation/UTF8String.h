// A text carried with escape sequences ("\u4F60", "\n", ...), as some texts travel through
// JSON and the host bridge. Plain value type.
#pragma once

#include <string>
#include <string_view>

class UTF8String {
public:
    explicit UTF8String(std::string escapedText) : escaped(std::move(escapedText)) {}

    // Escapes every UTF-16 unit from 0x1000 to 0xFFFF as "\uXXXX" (upper-case hex) and keeps
    // the others as they are. Input and output are UTF-8.
    static UTF8String ValueOf(std::string_view text);
    // The UTF-16 unit whose code is the hexadecimal text; throws std::invalid_argument when it
    // is not 1 to 4 hexadecimal digits.
    static char16_t HexStringToChar(std::string_view hex);

    // Decodes the escapes: \uXXXX / \UXXXX, \n, \r, \t, \0, \', \", \/, \\, and a backslash
    // before any other character gives that character. UTF-8 out (a lone surrogate → U+FFFD).
    std::string ToString() const;
    const std::string& Escaped() const { return escaped; }

private:
    std::string escaped;
};
