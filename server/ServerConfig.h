// The server's settings: a "key = value" file (owner-only: it holds the request key) with
// command-line overrides for everything but the key.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "Service.h"

namespace server {

struct ServerConfig {
    std::string listen = "127.0.0.1";
    unsigned short port = 8443;  // 0: any free port (printed on the first line of stdout)
    std::string db = "server.sqlite";  // an SQLite path, or a postgresql:// URI
    size_t dbConnections = 8;           // PostgreSQL: connections (and store threads) per process
    std::string cert, key;  // PEM certificate chain and private key
    std::string pidFile;
    std::string logFile;  // empty: stderr
    int threads = 2;
    size_t groupCommitMax = 64;
    std::chrono::milliseconds stopTimeout{10000};  // SIGTERM: how long requests in flight may take
    ServiceOptions service;
    Limits limits;
};

std::string ServerUsage();
// Parses "--config FILE" and the overrides. nullopt (with error set) on a mistake; help set for --help.
std::optional<ServerConfig> ParseServerArgs(const std::vector<std::string>& args, std::string& error, bool& help);

}  // namespace server
