// CoreUtils::Utils: the string cipher the configuration tables are named and enciphered with
// (AES-128-ECB, PKCS#7, Base64) under the build-time table key. Stateless; thread-safe.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace CoreUtils {

// A cipher text that is not valid Base64, not whole blocks, or whose padding is wrong.
class CipherError : public std::runtime_error {
public:
    explicit CipherError(const std::string& message) : std::runtime_error(message) {}
};

class Utils {
public:
    // The 16-byte key (its UTF-8 bytes are the AES-128 key).
    static std::string_view AesKey();

    // nullopt for an empty text; otherwise Base64 (standard alphabet, "=" padding) of the
    // enciphered UTF-8 bytes.
    static std::optional<std::string> AESEncrypt(std::string_view text);
    static std::optional<std::string> AESEncrypt(std::string_view text, std::string_view key);
    // nullopt for an empty text; throws CipherError for bad Base64 or padding.
    static std::optional<std::string> AESDecrypt(std::string_view text);
    static std::optional<std::string> AESDecrypt(std::string_view text, std::string_view key);
};

}  // namespace CoreUtils
