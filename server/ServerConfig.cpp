/*
 * Turns the command line and a settings file into one ServerConfig, or into an error text.
 * ParseServerArgs first collects the options, then reads the file named by --config and applies
 * its settings, and applies the collected options last, so a command-line value replaces the
 * file's. Both passes go through Apply, which checks a value's range and stores it; they differ in
 * the base used for relative paths. The request key bypasses Apply and comes from the file alone.
 */
#include "ServerConfig.h"

#include <filesystem>
#include <map>

#include "Store.h"
#include "wire/Wire.h"

namespace server {
namespace {

// The whole text has to be the number: stoll alone would read "80x" as 80, so the count of used
// characters is compared with the length. out is written only on success.
bool ToInt(const std::string& text, int64_t min, int64_t max, int64_t& out)
{
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        if (used != text.size() || v < min || v > max)
            return false;
        out = v;
        return true;
    } catch (const std::exception&) {
        // stoll throws for text without a number, the empty text included, and for one too large
        // for long long.
        return false;
    }
}

// base names a file, so its parent directory is what p is joined to: base "/etc/v/server.conf"
// with "../cert.pem" gives "/etc/cert.pem".
std::string Resolve(const std::string& base, const std::string& p)
{
    // An empty path must stay empty, since joining it would name the directory itself and an empty
    // logFile has a meaning of its own. With an empty base the path stays relative to the working
    // directory.
    if (p.empty() || base.empty() || std::filesystem::path(p).is_absolute())
        return p;
    return (std::filesystem::absolute(base).parent_path() / p).lexically_normal().string();
}

// Applies one setting; false when the value is not acceptable.
bool Apply(ServerConfig& c, const std::string& name, const std::string& value, const std::string& base,
           std::string& error)
{
    int64_t n = 0;
    // Leaves the parsed value in n and words the error for the setting at hand. The casts in the
    // branches below do not check again, so each range must fit its field's type.
    auto number = [&](int64_t min, int64_t max) {
        if (ToInt(value, min, max, n))
            return true;
        error = name + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        return false;
    };
    if (name == "listen") {
        c.listen = value;
    } else if (name == "port") {
        if (!number(0, 65535))
            return false;
        c.port = static_cast<unsigned short>(n);
    } else if (name == "db") {
        // A URI would count as a relative path in Resolve and get the configuration directory put
        // in front of it.
        c.db = IsPostgresUri(value) ? value : Resolve(base, value);
    } else if (name == "db_connections") {
        if (!number(1, 256))
            return false;
        c.dbConnections = static_cast<size_t>(n);
    } else if (name == "cert") {
        c.cert = Resolve(base, value);
    } else if (name == "key") {
        c.key = Resolve(base, value);
    } else if (name == "pid_file") {
        c.pidFile = Resolve(base, value);
    } else if (name == "log_file") {
        c.logFile = Resolve(base, value);
    } else if (name == "threads") {
        if (!number(1, 64))
            return false;
        c.threads = static_cast<int>(n);
    } else if (name == "group_commit_max") {
        if (!number(1, 4096))
            return false;
        c.groupCommitMax = static_cast<size_t>(n);
    } else if (name == "ts_window_s") {
        if (!number(1, 86400))
            return false;
        // The setting is in seconds and the field in milliseconds: 300 is stored as 300000.
        c.service.tsWindowMs = n * 1000;
    } else if (name == "max_body_bytes") {
        if (!number(256, 1 << 20))
            return false;
        c.limits.maxBodyBytes = static_cast<size_t>(n);
    } else if (name == "max_header_bytes") {
        if (!number(512, 1 << 16))
            return false;
        c.limits.maxHeaderBytes = static_cast<size_t>(n);
    } else if (name == "max_connections") {
        if (!number(1, 100000))
            return false;
        c.limits.maxConnections = static_cast<size_t>(n);
    } else if (name == "max_connections_per_address") {
        if (!number(1, 100000))
            return false;
        c.limits.maxConnectionsPerAddress = static_cast<size_t>(n);
    } else if (name == "idle_timeout_s") {
        if (!number(1, 3600))
            return false;
        c.limits.idleTimeout = std::chrono::seconds(n);
    } else if (name == "request_timeout_s") {
        if (!number(1, 600))
            return false;
        c.limits.requestTimeout = std::chrono::seconds(n);
    } else if (name == "handshake_timeout_s") {
        if (!number(1, 600))
            return false;
        c.limits.handshakeTimeout = std::chrono::seconds(n);
    } else if (name == "stop_timeout_s") {
        if (!number(1, 3600))
            return false;
        c.stopTimeout = std::chrono::seconds(n);
    } else if (name == "new_account_usd") {
        if (!number(0, 1000000))
            return false;
        c.service.economy.newAccountUsd = static_cast<int32_t>(n);
    } else if (name == "max_strength") {
        if (!number(1, 1000000000))
            return false;
        c.service.economy.maxStrength = static_cast<int32_t>(n);
    } else if (name == "recover_ms") {
        if (!number(1000, 86400000))
            return false;
        c.service.economy.recoverMs = n;
    } else {
        // A misspelt name fails the whole parse. This also catches unknown command-line options,
        // which ParseServerArgs hands over unchecked.
        error = "unknown setting " + name;
        return false;
    }
    return true;
}

}  // namespace

std::string ServerUsage()
{
    // The names listed here repeat those Apply accepts, so a new setting has to be added in both
    // places.
    return "usage: vossik-server --config FILE [--listen ADDR] [--port N] [--db PATH|postgresql://…] [--cert PEM]\n"
           "                     [--key PEM] [--pid-file PATH] [--log-file PATH] [--threads N] [--group-commit-max N]\n"
           "The file holds request_key (64 hex digits) and any of: listen, port, db, db_connections, cert, key,\n"
           "pid_file, log_file, threads, group_commit_max, ts_window_s, max_body_bytes, max_header_bytes,\n"
           "max_connections, max_connections_per_address, idle_timeout_s, request_timeout_s,\n"
           "handshake_timeout_s, stop_timeout_s, new_account_usd, max_strength, recover_ms.\n"
           "Paths are relative to the file. SIGHUP reopens the log; SIGTERM stops after the requests in flight.\n"
           "--port 0 takes any free port; the first line on stdout is \"listening on ADDR:PORT\".\n";
}

std::optional<ServerConfig> ParseServerArgs(const std::vector<std::string>& args, std::string& error, bool& help)
{
    help = false;
    std::string configPath;
    std::vector<std::pair<std::string, std::string>> overrides;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Returns nullopt without touching error, so the caller has to look at help before
            // treating the result as a mistake.
            help = true;
            return std::nullopt;
        }
        // Every other option takes the following argument as its value, so an option standing last
        // is refused like a stray word.
        if (a.rfind("--", 0) != 0 || i + 1 >= args.size()) {
            error = "unexpected argument " + a;
            return std::nullopt;
        }
        // Brings the option to the file's spelling: "--db-connections" becomes "db_connections".
        std::string name = a.substr(2);
        for (char& c : name)
            if (c == '-')
                c = '_';
        if (name == "config")
            configPath = args[++i];
        else if (name == "request_key") {
            error = "the request key is read from the configuration file only";
            return std::nullopt;
        } else
            overrides.emplace_back(name, args[++i]);
    }
    if (configPath.empty()) {
        error = "--config FILE is required";
        return std::nullopt;
    }
    auto kv = wire::ReadConfigFile(configPath, error);
    if (!kv)
        return std::nullopt;
    ServerConfig c;
    auto key = kv->find("request_key");
    // A missing key and one that does not parse both end as nullopt and share one error message.
    auto bytes = key == kv->end() ? std::nullopt : wire::ParseRequestKey(key->second);
    if (!bytes) {
        error = configPath + ": request_key must be 64 hex digits";
        return std::nullopt;
    }
    c.service.requestKey = *bytes;
    // Done before the file's settings are applied, so only the default name is resolved here:
    // without a db setting, the database lies beside the configuration file. After the loop, this
    // would also mangle a PostgreSQL URI.
    c.db = Resolve(configPath, c.db);
    for (const auto& [name, value] : *kv) {
        // Apply does not know this name and would refuse it.
        if (name == "request_key")
            continue;
        if (!Apply(c, name, value, configPath, error)) {
            error = configPath + ": " + error;
            return std::nullopt;
        }
    }
    // The empty base keeps paths from the command line relative to the working directory. Options
    // apply in the order given, so the last of a repeated one counts.
    for (const auto& [name, value] : overrides)
        if (!Apply(c, name, value, {}, error))
            return std::nullopt;
    // Checked only now because either the file or the command line may supply them.
    if (c.cert.empty() || c.key.empty()) {
        error = "cert and key are required";
        return std::nullopt;
    }
    return c;
}

}  // namespace server
