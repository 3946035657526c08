/*
 * Turns the client configuration file into a checked ClientConfig and keeps it, with the decoded
 * request key, as the static state the body cipher works from. LoadClientConfig runs the checks
 * first and calls Configure only when they pass, so a failed load leaves the configuration in use
 * as it was. Encrypt refuses to work without a key of the right length, and draws a new nonce for
 * each text it seals.
 */
#include "game/net/HttpUtils.h"

#include <filesystem>

#include "game/infra/Dbg.h"
#include "wire/Wire.h"

namespace {

bool ReadOrigin(const std::map<std::string, std::string>& kv, const char* name, std::string& out, std::string& error)
{
    auto it = kv.find(name);
    if (it == kv.end() || it->second.empty()) {
        error = std::string(name) + " is missing";
        return false;
    }
    std::string v = it->second;
    while (!v.empty() && v.back() == '/')
        v.pop_back();
    // Only HTTPS: every request carries the account token.
    if (v.rfind("https://", 0) != 0 || v.size() <= 8) {
        error = std::string(name) + " must be an https:// origin";
        return false;
    }
    out = v;
    return true;
}

// An absent key is a success and leaves out at its default. "10s" is refused because stoll stops
// after 2 of its 3 characters; text without a number, or a number too large, throws and ends at
// the same error.
bool ReadMs(const std::map<std::string, std::string>& kv, const char* name, int64_t& out, std::string& error)
{
    auto it = kv.find(name);
    if (it == kv.end())
        return true;
    try {
        size_t used = 0;
        long long v = std::stoll(it->second, &used);
        if (used == it->second.size() && v > 0 && v <= 600000) {
            out = v;
            return true;
        }
    } catch (const std::exception&) {
    }
    error = std::string(name) + " must be a number of milliseconds from 1 to 600000";
    return false;
}

}  // namespace

bool ClientConfig::Load(const std::string& path, ClientConfig& out, std::string& error)
{
    auto kv = wire::ReadConfigFile(path, error);
    if (!kv)
        return false;
    // Filled aside and moved to out at the end, so a failed load never leaves out half changed.
    ClientConfig c;
    auto key = kv->find("request_key");
    if (key == kv->end() || !wire::ParseRequestKey(key->second)) {
        error = path + ": request_key must be 64 hex digits";
        return false;
    }
    c.requestKey = key->second;
    std::string inner;
    if (!ReadOrigin(*kv, "api_host", c.apiHost, inner) || !ReadOrigin(*kv, "time_host", c.timeHost, inner) ||
        !ReadMs(*kv, "connect_timeout_ms", c.connectTimeoutMs, inner) ||
        !ReadMs(*kv, "total_timeout_ms", c.totalTimeoutMs, inner)) {
        error = path + ": " + inner;
        return false;
    }
    auto ca = kv->find("ca_file");
    if (ca == kv->end() || ca->second.empty()) {
        error = path + ": ca_file is missing";
        return false;
    }
    std::filesystem::path caPath(ca->second);
    // A relative ca_file is looked up beside the configuration file, whatever the working
    // directory. absolute comes first because a bare file name has no parent folder.
    if (caPath.is_relative())
        caPath = std::filesystem::absolute(path).parent_path() / caPath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(caPath, ec)) {
        error = path + ": ca_file " + caPath.string() + " does not exist";
        return false;
    }
    c.caFile = caPath.lexically_normal().string();
    out = std::move(c);
    return true;
}

void HttpUtils::Configure(const ClientConfig& c)
{
    config = c;
    auto k = wire::ParseRequestKey(c.requestKey);
    // A key that does not parse leaves no bytes, and Encrypt then refuses.
    keyBytes = k ? *k : ciphers::Bytes{};
}

bool HttpUtils::LoadClientConfig(const std::string& path)
{
    ClientConfig c;
    std::string error;
    if (!ClientConfig::Load(path, c, error)) {
        Dbg::LogError("client configuration not loaded: " + error);
        return false;
    }
    Configure(c);
    return true;
}

std::string HttpUtils::Encrypt(std::string_view text)
{
    if (keyBytes.size() != wire::KeyBytes) {
        Dbg::LogError("Encrypt failed: no request key configured");
        return {};
    }
    auto iv = NewIv();
    if (iv.size() != wire::NonceBytes) {
        Dbg::LogError("Encrypt failed: no random nonce");
        return {};
    }
    std::string out = wire::SealBody(text, keyBytes, iv);
    if (out.empty())
        Dbg::LogError("Encrypt failed");
    return out;
}

ciphers::Bytes HttpUtils::NewIv() { return ciphers::SecureRandom(NonceBitSize / 8); }

ciphers::Bytes HttpUtils::HexToBytes(std::string_view hex)
{
    auto b = wire::HexToBytes(hex);
    return b ? *b : ciphers::Bytes{};
}
