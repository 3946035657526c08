// The wire form of a request shared by the game and the development server: the body fields as
// one flat JSON object (keys in insertion order, fixed escaping), sealed with AES-256-GCM under
// the request key and sent as Base64 of nonce ‖ cipher text ‖ tag; and the "key = value"
// configuration files both sides read. No engine code here; thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "wire/Ciphers.h"

namespace wire {

constexpr size_t NonceBytes = 12;  // 96-bit GCM nonce
constexpr size_t TagBytes = 16;
constexpr size_t KeyBytes = 32;  // AES-256

// A body value: 32- or 64-bit integer, text, or a missing text (written as null).
using FieldValue = std::variant<int32_t, int64_t, std::string, std::nullptr_t>;
using Fields = std::vector<std::pair<std::string, FieldValue>>;

// Appends the JSON string literal of a UTF-8 text: quote and backslash escaped, \b \t \n \f \r
// as two characters, every other character outside 0x20–0x7E as \uXXXX (upper-case hex) of its
// UTF-16 code units. A byte that is not valid UTF-8 is written as U+FFFD.
void AppendJsonString(std::string& out, std::string_view utf8);
// The JSON object of the fields, without whitespace; the empty text when there are none.
std::string WriteJsonObject(const Fields& fields);

// Hex digits to bytes: spaces are removed, each pair of digits (either case) is one byte, an odd
// last digit is a byte by itself. nullopt when a character is not a hex digit.
std::optional<ciphers::Bytes> HexToBytes(std::string_view hex);
// A request key: exactly 64 hex digits (32 bytes), else nullopt.
std::optional<ciphers::Bytes> ParseRequestKey(std::string_view hex);

// Base64 of nonce ‖ cipher ‖ tag with a fresh random nonce; the empty text on failure.
std::string SealBody(std::string_view plain, const ciphers::Bytes& key);
// As above with a given nonce (the load generator and tests use it).
std::string SealBody(std::string_view plain, const ciphers::Bytes& key, const ciphers::Bytes& nonce);
// The plain text of a sealed body; nullopt when it is not Base64, too short or does not verify.
std::optional<std::string> OpenBody(std::string_view base64, const ciphers::Bytes& key);

// "key = value" lines; blank lines and lines starting with '#' are skipped; spaces around key
// and value are trimmed. A line without '=' or a repeated key is an error (line number in error).
std::optional<std::map<std::string, std::string>> ParseConfig(std::string_view text, std::string& error);
// Reads and parses a file; refuses a file that others than its owner may read (it holds a key).
std::optional<std::map<std::string, std::string>> ReadConfigFile(const std::string& path, std::string& error);

}  // namespace wire
