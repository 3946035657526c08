// The game's ciphers over OpenSSL, shared by the game, the table tool and the server:
// Base64, AES-128-ECB with PKCS#7 (the tables and their resource names), AES-256-GCM
// (request bodies) and a cryptographically secure random source. Thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ciphers {

using Bytes = std::vector<uint8_t>;

std::string Base64Encode(std::string_view data);
std::string Base64Encode(const Bytes& data);
// nullopt when the text is not valid Base64 (padding, alphabet, length).
std::optional<Bytes> Base64Decode(std::string_view text);

// AES-128-ECB with PKCS#7 padding. The key is used as UTF-8 bytes and must be 16 bytes.
std::optional<Bytes> Aes128EcbEncrypt(std::string_view plain, std::string_view key);
// nullopt when the key is wrong, the length is not whole blocks or the padding is bad.
std::optional<std::string> Aes128EcbDecrypt(const Bytes& cipher, std::string_view key);

// AES-256-GCM. The key is 32 bytes. Output: nonce (12) ‖ cipher text ‖ tag (16).
std::optional<Bytes> Aes256GcmSeal(std::string_view plain, const Bytes& key, const Bytes& nonce);
// nullopt when the data is too short or the tag does not verify.
std::optional<std::string> Aes256GcmOpen(const Bytes& sealed, const Bytes& key);

// Bytes from the operating system's secure generator; empty on failure.
Bytes SecureRandom(size_t n);
std::string ToHex(const Bytes& b);
std::optional<Bytes> FromHex(std::string_view hex);
// SHA-256 of the data, as lower-case hex.
std::string Sha256Hex(std::string_view data);

}  // namespace ciphers
