// The body cipher and the client configuration of the server exchanges: the request key, the
// game API host, the server-time host and the authority the TLS peer must chain to, all read
// from the client configuration file. Static; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wire/Ciphers.h"

// The client configuration file ("key = value" lines, owner-only permissions):
//   request_key = <64 hex digits>           the AES-256 request key shared with the server
//   api_host = https://127.0.0.1:8443       the game API origin
//   time_host = https://127.0.0.1:8443      the server-time origin
//   ca_file = ca.pem                        PEM trust anchor (relative to the file's folder)
//   connect_timeout_ms = 10000              optional
//   total_timeout_ms = 20000                optional
struct ClientConfig {
    std::string requestKey;
    std::string apiHost;   // without a trailing slash
    std::string timeHost;  // without a trailing slash
    std::string caFile;    // absolute
    int64_t connectTimeoutMs = 10000;
    int64_t totalTimeoutMs = 20000;

    // Reads and checks a file; on failure returns false and says why in error.
    static bool Load(const std::string& path, ClientConfig& out, std::string& error);
};

class HttpUtils {
public:
    static constexpr int NonceBitSize = 96;
    static constexpr int KeyBitSize = 256;

    // Takes a checked configuration into use.
    static void Configure(const ClientConfig& config);
    // Loads the file and takes it into use; logs and returns false when it cannot.
    static bool LoadClientConfig(const std::string& path);
    static const ClientConfig& Config() { return config; }
    static bool Configured() { return !EncryptKeyBytes().empty(); }

    // The request key as 64 hex digits.
    static const std::string& key() { return config.requestKey; }
    // The request key as bytes (empty until configured).
    static const ciphers::Bytes& EncryptKeyBytes() { return keyBytes; }

    // Base64 of nonce ‖ cipher ‖ tag; the empty text (logged) when enciphering fails.
    static std::string Encrypt(std::string_view text);
    // 12 fresh bytes from the secure generator.
    static ciphers::Bytes NewIv();
    // Spaces removed; pairs of hex digits to bytes; an odd last digit is a byte by itself.
    // Characters that are not hex digits give no bytes.
    static ciphers::Bytes HexToBytes(std::string_view hex);

private:
    static inline ClientConfig config;
    static inline ciphers::Bytes keyBytes;
};
