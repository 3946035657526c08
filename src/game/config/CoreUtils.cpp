/*
 * Enciphers and deciphers short texts and gives today's local day and month numbers. Encryption
 * runs AES first and Base64 second, and decryption undoes them in reverse; the overloads without a
 * key pass the build-time one.
 */
#include "game/config/CoreUtils.h"

#include "BuildSettings.h"
#include "engine/Time.h"
#include "game/infra/Extensions.h"
#include "wire/Ciphers.h"

namespace CoreUtils {

std::string_view Utils::AesKey()
{
    return buildsettings::TableKey;
}

std::optional<std::string> Utils::AESEncrypt(std::string_view text)
{
    return AESEncrypt(text, AesKey());
}

std::optional<std::string> Utils::AESEncrypt(std::string_view text, std::string_view key)
{
    if (text.empty())
        return std::nullopt;
    auto c = ciphers::Aes128EcbEncrypt(text, key);
    if (!c)
        throw CipherError("AESEncrypt: the key must be 16 bytes");
    return ciphers::Base64Encode(*c);
}

std::optional<std::string> Utils::AESDecrypt(std::string_view text)
{
    return AESDecrypt(text, AesKey());
}

std::optional<std::string> Utils::AESDecrypt(std::string_view text, std::string_view key)
{
    if (text.empty())
        return std::nullopt;
    auto bytes = ciphers::Base64Decode(text);
    if (!bytes)
        throw CipherError("AESDecrypt: the cipher text is not valid Base64");
    auto plain = ciphers::Aes128EcbDecrypt(*bytes, key);
    // A wrong key usually ends here too, since the last block then rarely decrypts to valid
    // padding.
    if (!plain)
        throw CipherError("AESDecrypt: the cipher text does not decipher (length or padding is wrong)");
    return plain;
}

namespace {
// Holds local wall-clock milliseconds in the time point, so flooring it to days changes the day at
// local midnight, not at UTC midnight.
DateTime LocalNow()
{
    return DateTime(std::chrono::milliseconds(engine::Time::LocalMs(engine::Time::UtcNowMs())));
}
}  // namespace

int32_t Utils::DaySince1970()
{
    return Extensions::DaySince1970(std::chrono::floor<std::chrono::days>(LocalNow()));
}

int32_t Utils::MonthSince1970()
{
    return Extensions::MonthSince1970(LocalNow());
}

}  // namespace CoreUtils
