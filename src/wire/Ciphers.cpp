/*
 * Converts bytes to and from Base64 and hex text, encrypts and decrypts with AES through OpenSSL,
 * and supplies random bytes and SHA-256 digests. The functions share no state: each cipher call
 * builds its own context, runs init, update and final in that order, and trims its buffer to the
 * length OpenSSL reports. Decoders and ciphers return nullopt on bad input or an OpenSSL failure,
 * so an empty value inside the optional is a real result. Sealing and opening agree on one layout:
 * nonce, ciphertext, tag.
 */
#include "wire/Ciphers.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

namespace ciphers {

namespace {
// Lets unique_ptr release the context on every early return, so the cipher functions need no
// cleanup code.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;
constexpr size_t kNonce = 12;
constexpr size_t kTag = 16;
}  // namespace

std::string Base64Encode(std::string_view data)
{
    if (data.empty())
        return {};
    // Every started group of 3 bytes becomes 4 characters: 5 bytes give 4 * ((5 + 2) / 3) = 8.
    // EVP_EncodeBlock also writes a terminating NUL, which lands on the string's own terminator.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Base64Encode(const Bytes& data)
{
    return Base64Encode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::optional<Bytes> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return Bytes{};
    // Checked here because EVP_DecodeBlock tolerates surrounding whitespace. '=' passes only in
    // the last two places; the subtraction can't wrap, as the length is at least 4 by now.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || (c == '=' && i >= text.size() - 2);
        if (!ok)
            return std::nullopt;
    }
    // Refuses an ending such as "=A", which the loop lets through.
    if (text[text.size() - 2] == '=' && text.back() != '=')
        return std::nullopt;
    Bytes out(3 * text.size() / 4);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes. "TWE=" decodes to 3 bytes with pad 1, leaving
    // the 2 real ones.
    size_t pad = (text.back() == '=') + (text[text.size() - 2] == '=');
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::optional<Bytes> Aes128EcbEncrypt(std::string_view plain, std::string_view key)
{
    if (key.size() != 16)
        return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                                   reinterpret_cast<const unsigned char*>(key.data()), nullptr) != 1)
        return std::nullopt;
    // OpenSSL's default padding adds 1 to 16 bytes, so 16 bytes of input become 32 and empty input
    // becomes 16.
    Bytes out(plain.size() + 16);
    int len = 0, fin = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + len, &fin) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(len + fin));
    return out;
}

std::optional<std::string> Aes128EcbDecrypt(const Bytes& cipher, std::string_view key)
{
    // Padded ciphertext is a whole number of blocks and never empty, since even empty plaintext
    // encrypts to one block.
    if (key.size() != 16 || cipher.empty() || cipher.size() % 16 != 0)
        return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                                   reinterpret_cast<const unsigned char*>(key.data()), nullptr) != 1)
        return std::nullopt;
    std::string out(cipher.size() + 16, '\0');
    int len = 0, fin = 0;
    // The final call checks and strips the padding; it fails if the padding is malformed, which a
    // wrong key usually causes.
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, cipher.data(),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &fin) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(len + fin));
    return out;
}

// The caller supplies the nonce and must not use it twice with the same key, or GCM loses its
// protection. It is stored in front of the ciphertext, so opening needs only the key.
std::optional<Bytes> Aes256GcmSeal(std::string_view plain, const Bytes& key, const Bytes& nonce)
{
    if (key.size() != 32 || nonce.size() != kNonce)
        return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new());
    // The cipher is chosen first without key or nonce, so the nonce length is set before the nonce
    // is read.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1)
        return std::nullopt;
    Bytes out(kNonce + plain.size() + kTag);
    std::copy(nonce.begin(), nonce.end(), out.begin());
    int len = 0, fin = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data() + kNonce, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonce + len, &fin) != 1)
        return std::nullopt;
    size_t clen = static_cast<size_t>(len + fin);
    // The tag exists only after the final call. It goes straight after the ciphertext: 5 bytes of
    // plaintext give 12 + 5 + 16 = 33.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, out.data() + kNonce + clen) != 1)
        return std::nullopt;
    out.resize(kNonce + clen + kTag);
    return out;
}

std::optional<std::string> Aes256GcmOpen(const Bytes& sealed, const Bytes& key)
{
    // Exactly 28 bytes is valid and means an empty plaintext; anything shorter would make clen
    // wrap around.
    if (key.size() != 32 || sealed.size() < kNonce + kTag)
        return std::nullopt;
    const size_t clen = sealed.size() - kNonce - kTag;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), sealed.data()) != 1)
        return std::nullopt;
    std::string out(clen + 16, '\0');
    int len = 0, fin = 0;
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, sealed.data() + kNonce,
                          static_cast<int>(clen)) != 1)
        return std::nullopt;
    // Copied because the control call takes a non-const pointer and sealed is const.
    Bytes tag(sealed.end() - kTag, sealed.end());
    // The tag must be set before the final call, which compares it. Until that succeeds the
    // decrypted bytes are unauthenticated, so a mismatch discards them.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &fin) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(len + fin));
    return out;
}

// Returns an empty vector on failure, so a caller asking for n > 0 must check the size before
// using the result.
Bytes SecureRandom(size_t n)
{
    Bytes b(n);
    if (n && RAND_bytes(b.data(), static_cast<int>(n)) != 1)
        return {};
    return b;
}

std::string ToHex(const Bytes& b)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(b.size() * 2);
    for (uint8_t v : b) {
        // High half first: 0xA7 gives "a7".
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

// Accepts both letter cases, though ToHex writes lower case only, so a round trip may change the
// text. Empty input gives empty bytes; an odd length or a non-hex character gives nullopt.
std::optional<Bytes> FromHex(std::string_view hex)
{
    if (hex.size() % 2)
        return std::nullopt;
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Bytes out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = val(hex[i]), lo = val(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

std::string Sha256Hex(std::string_view data)
{
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
    // The 32-byte digest becomes 64 lower-case characters, so compare it with text in the same
    // case.
    return ToHex(Bytes(md, md + SHA256_DIGEST_LENGTH));
}

}  // namespace ciphers
