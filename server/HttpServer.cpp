#include "HttpServer.h"

#include <ctime>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

void RequestLog::Line(const std::string& remote, const std::string& method, const std::string& path, int status,
                      int64_t micros, int64_t accountId, const std::string& reason)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(out, "%s.%03dZ %s %s %s %d %lldus", stamp, static_cast<int>(ms), remote.c_str(), method.c_str(),
                 path.c_str(), status, static_cast<long long>(micros));
    if (accountId)
        std::fprintf(out, " account=%lld", static_cast<long long>(accountId));
    if (!reason.empty())
        std::fprintf(out, " (%s)", reason.c_str());
    std::fputc('\n', out);
    std::fflush(out);
}

void RequestLog::Note(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
}

struct HttpServer::Shared {
    asio::io_context& io;
    asio::ssl::context& tls;
    tcp::acceptor acceptor;
    Service& service;
    StoreWorker& worker;
    Limits limits;
    RequestLog& log;
    std::atomic<size_t> open{0};

    Shared(asio::io_context& io, asio::ssl::context& tls, Service& s, StoreWorker& w, Limits l, RequestLog& log)
        : io(io), tls(tls), acceptor(asio::make_strand(io)), service(s), worker(w), limits(l), log(log)
    {
    }
};

namespace {

// Path of a request target, without a query (the log line never shows more).
std::string PathOf(beast::string_view target)
{
    auto q = target.find('?');
    std::string p(target.substr(0, q == beast::string_view::npos ? target.size() : q));
    if (p.size() > 64)
        p = p.substr(0, 64) + "…";
    for (char& c : p)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return p;
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<HttpServer::Shared> shared)
        : shared(std::move(shared)), stream(std::move(socket), this->shared->tls)
    {
        beast::error_code ec;
        auto ep = beast::get_lowest_layer(stream).socket().remote_endpoint(ec);
        remote = ec ? "?" : ep.address().to_string();
    }
    ~Session() { --shared->open; }

    void Run()
    {
        asio::dispatch(stream.get_executor(), [self = shared_from_this()] { self->Handshake(); });
    }

private:
    void Handshake()
    {
        beast::get_lowest_layer(stream).expires_after(shared->limits.handshakeTimeout);
        stream.async_handshake(asio::ssl::stream_base::server,
                               [self = shared_from_this()](beast::error_code ec) {
                                   if (!ec)
                                       self->Read();
                               });
    }

    void Read()
    {
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(shared->limits.maxHeaderBytes));
        parser->body_limit(shared->limits.maxBodyBytes);
        beast::get_lowest_layer(stream).expires_after(shared->limits.idleTimeout);
        http::async_read(stream, buffer, *parser,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec)
    {
        if (ec == http::error::end_of_stream || ec == asio::ssl::error::stream_truncated ||
            ec == beast::error::timeout || ec == asio::error::operation_aborted) {
            Close();
            return;
        }
        started = std::chrono::steady_clock::now();
        if (ec) {
            keepAlive = false;
            method = "-";
            path = "-";
            if (!parser->get().target().empty()) {  // the header was read
                method = std::string(parser->get().method_string());
                path = PathOf(parser->get().target());
            }
            int status = 400;
            if (ec == http::error::body_limit)
                status = 413;
            else if (ec == http::error::header_limit)
                status = 431;
            else if (ec.category() != http::make_error_code(http::error::body_limit).category()) {
                Close();  // the connection broke
                return;
            }
            Reply r{status, "{\"error\":\"bad request\"}", "application/json", 0, ec.message()};
            Write(std::move(r));
            return;
        }
        auto& req = parser->get();
        keepAlive = req.keep_alive();
        version = req.version();
        method = std::string(req.method_string());
        path = PathOf(req.target());
        auto prepared = shared->service.Prepare(method, std::string_view(req.target().data(), req.target().size()),
                                                req.body());
        if (auto* r = std::get_if<Reply>(&prepared)) {
            Write(std::move(*r));
            return;
        }
        shared->worker.Submit(std::move(std::get<Request>(prepared)), [self = shared_from_this()](Reply r) {
            asio::post(self->stream.get_executor(), [self, r = std::move(r)]() mutable { self->Write(std::move(r)); });
        });
    }

    void Write(Reply r)
    {
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), version);
        res->set(http::field::server, "vossik-server");
        res->set(http::field::content_type, r.contentType);
        res->set(http::field::cache_control, "no-store");
        res->keep_alive(keepAlive);
        res->body() = std::move(r.body);
        res->prepare_payload();
        const int64_t micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        shared->log.Line(remote, method, path, r.status, micros, r.accountId, r.reason);
        beast::get_lowest_layer(stream).expires_after(shared->limits.idleTimeout);
        http::async_write(stream, *res, [self = shared_from_this(), res](beast::error_code ec, size_t) {
            if (ec) {
                self->Close();
                return;
            }
            if (!res->keep_alive()) {
                self->Shutdown();
                return;
            }
            self->Read();
        });
    }

    void Shutdown()
    {
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
        stream.async_shutdown([self = shared_from_this()](beast::error_code) { self->Close(); });
    }

    void Close()
    {
        beast::error_code ignored;
        beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream).close();
    }

    std::shared_ptr<HttpServer::Shared> shared;
    beast::ssl_stream<beast::tcp_stream> stream;
    beast::flat_buffer buffer{8192};
    std::optional<http::request_parser<http::string_body>> parser;
    std::string remote, method, path;
    unsigned version = 11;
    bool keepAlive = true;
    std::chrono::steady_clock::time_point started;
};

void Accept(std::shared_ptr<HttpServer::Shared> s)
{
    s->acceptor.async_accept(asio::make_strand(s->io), [s](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !s->acceptor.is_open())
            return;
        if (!ec) {
            if (s->open.load() >= s->limits.maxConnections) {
                beast::error_code ignored;
                socket.close(ignored);  // full: the client sees the connection refused and retries later
            } else {
                ++s->open;
                std::make_shared<Session>(std::move(socket), s)->Run();
            }
        }
        Accept(s);
    });
}

}  // namespace

HttpServer::HttpServer(asio::io_context& io, asio::ssl::context& tls, const tcp::endpoint& at, Service& service,
                       StoreWorker& worker, Limits limits, RequestLog& log)
    : shared(std::make_shared<Shared>(io, tls, service, worker, limits, log))
{
    auto& a = shared->acceptor;
    a.open(at.protocol());
    a.set_option(asio::socket_base::reuse_address(true));
    a.bind(at);
    a.listen(asio::socket_base::max_listen_connections);
    Accept(shared);
}

HttpServer::~HttpServer() { Stop(); }

unsigned short HttpServer::Port() const
{
    beast::error_code ec;
    return shared->acceptor.local_endpoint(ec).port();
}

void HttpServer::Stop()
{
    asio::post(shared->acceptor.get_executor(), [s = shared] {
        beast::error_code ignored;
        s->acceptor.close(ignored);
    });
}

}  // namespace server
