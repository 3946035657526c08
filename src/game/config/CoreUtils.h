// CoreUtils::Utils: the string cipher the configuration tables are named and enciphered with
// (AES-128-ECB, PKCS#7, Base64) under the build-time table key, and today's day and month
// numbers. Stateless; the cipher is thread-safe, the day and month read the main thread's clock.
#pragma once

#include <cstdint>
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

    // Today's local day number (days since 1970-01-01) and month number (January 1970 is 1),
    // by the engine clock: Extensions::DaySince1970 and MonthSince1970 of the local time now.
    static int32_t DaySince1970();
    static int32_t MonthSince1970();
};

}  // namespace CoreUtils
