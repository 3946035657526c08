// HTTPS front of the development server on Boost.Beast/Asio: asynchronous sessions with keep-alive,
// limits on header and body size, open connections and idle time. A request is checked on the
// I/O threads, applied on the store's thread, and logged in one line without body or token.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "Service.h"
#include "StoreWorker.h"

namespace server {

struct Limits {
    size_t maxBodyBytes = 16 * 1024;
    size_t maxHeaderBytes = 8 * 1024;
    size_t maxConnections = 1024;
    std::chrono::milliseconds idleTimeout{30000};
    std::chrono::milliseconds handshakeTimeout{10000};
};

// One line per request to a file (stderr by default); thread-safe.
class RequestLog {
public:
    explicit RequestLog(std::FILE* out) : out(out) {}
    void Line(const std::string& remote, const std::string& method, const std::string& path, int status,
              int64_t micros, int64_t accountId, const std::string& reason);
    void Note(const std::string& text);

private:
    std::mutex mutex;
    std::FILE* out;
};

class HttpServer {
public:
    HttpServer(boost::asio::io_context& io, boost::asio::ssl::context& tls, const boost::asio::ip::tcp::endpoint& at,
               Service& service, StoreWorker& worker, Limits limits, RequestLog& log);
    ~HttpServer();
    unsigned short Port() const;
    // Stops accepting; open sessions end as their I/O ends or times out.
    void Stop();

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};

}  // namespace server
