// HTTPS front of the development server on Boost.Beast/Asio: asynchronous sessions with keep-alive,
// limits on header and body size, open connections (in all and per address) and time: for the
// handshake, for a whole request once its first byte came, and for idling between requests. A
// connection waiting for its handshake or its next request holds its slot only until a new one
// needs it: at the limit, the one waiting longest makes room. A request is checked on the I/O
// threads, applied on the store's threads, and logged in one line without body or token.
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
    size_t maxConnectionsPerAddress = 128;
    std::chrono::milliseconds idleTimeout{30000};     // waiting for the next request
    std::chrono::milliseconds requestTimeout{10000};  // a whole request, from its first byte
    std::chrono::milliseconds handshakeTimeout{5000};
};

// One line per request to a file (stderr by default); thread-safe. Reopen (on SIGHUP) starts
// writing to a new file of the same name, for log rotation.
class RequestLog {
public:
    explicit RequestLog(std::FILE* out) : out(out) {}
    // Appends to the file; throws std::runtime_error when it cannot be opened.
    explicit RequestLog(const std::string& path);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void Line(const std::string& remote, const std::string& method, const std::string& path, int status,
              int64_t micros, int64_t accountId, const std::string& reason);
    void Note(const std::string& text);
    // A refused TLS handshake: at most a few lines a second, the rest counted in the next line.
    void Handshake(const std::string& remote, const std::string& reason);
    // False (and the old file kept) when the file cannot be opened.
    bool Reopen();

private:
    std::mutex mutex;
    std::FILE* out;
    std::string path;  // empty: not reopened
    int64_t handshakeSecond = 0;
    int handshakeLines = 0;
    int64_t handshakesSuppressed = 0;
};

// Loads the certificate chain and private key and allows only TLS 1.2+ with forward-secret AEAD
// suites. Throws std::runtime_error when the key file may be read by others or anything fails.
void ConfigureTls(boost::asio::ssl::context& tls, const std::string& certFile, const std::string& keyFile);

class HttpServer {
public:
    HttpServer(boost::asio::io_context& io, boost::asio::ssl::context& tls, const boost::asio::ip::tcp::endpoint& at,
               Service& service, StoreWorker& worker, Limits limits, RequestLog& log);
    ~HttpServer();
    unsigned short Port() const;
    // Stops accepting and closes connections that wait for a request; those with a request in
    // flight get its answer, then close.
    void Stop();
    // Connections still open.
    size_t Open() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};

}  // namespace server
