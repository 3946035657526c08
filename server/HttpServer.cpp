/*
 * Serves HTTP requests over TLS, one Session per accepted connection. The accept loop admits
 * connections by counts per address and in total; a session then runs handshake, read,
 * Service::Prepare, the StoreWorker when storage is needed, and write, and returns to read while
 * the connection is kept alive. A session's handlers run on its own strand and hold it alive
 * through a captured shared_ptr, so it is destroyed when the last of them is gone. The Shared
 * block carries the limits, the session list and the counts. Stopping closes the acceptor and the
 * waiting sessions, while a busy one still sends its answer.
 */
#include "HttpServer.h"

#include <sys/stat.h>

#include <ctime>
#include <list>
#include <map>
#include <stdexcept>

#include <openssl/ssl.h>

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

namespace {

std::string Stamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two belong together: 5042 ms since
    // the epoch leaves 42, printed as ".042Z".
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[40];
    const size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03dZ", static_cast<int>(ms));
    return stamp;
}

}  // namespace

RequestLog::RequestLog(const std::string& p) : out(std::fopen(p.c_str(), "a")), path(p)
{
    if (!out)
        throw std::runtime_error("cannot open the log " + p);
}

RequestLog::~RequestLog()
{
    // With an empty path the stream is left open here, and Reopen leaves it alone as well.
    if (!path.empty() && out)
        std::fclose(out);
}

void RequestLog::Line(const std::string& remote, const std::string& method, const std::string& p, int status,
                      int64_t micros, int64_t accountId, const std::string& reason)
{
    const std::string stamp = Stamp();
    // Held until the newline is flushed, because the line is written in several calls and another
    // thread's text could land between them.
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(out, "%s %s %s %s %d %lldus", stamp.c_str(), remote.c_str(), method.c_str(), p.c_str(), status,
                 static_cast<long long>(micros));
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

// Writes at most five lines in one second and counts the rest; the count is added to the next line
// that does get written. Of 12 refusals in one second 5 are logged, and the first one in a later
// second ends with "; 7 more not logged".
void RequestLog::Handshake(const std::string& remote, const std::string& reason)
{
    constexpr int kPerSecond = 5;
    // The steady clock keeps the limit working when the system time is changed.
    const int64_t second = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    const std::string stamp = Stamp();
    std::lock_guard<std::mutex> lock(mutex);
    if (second != handshakeSecond) {
        handshakeSecond = second;
        handshakeLines = 0;
    }
    if (handshakeLines >= kPerSecond) {
        ++handshakesSuppressed;
        return;
    }
    ++handshakeLines;
    std::fprintf(out, "%s %s handshake refused (%s)", stamp.c_str(), remote.c_str(), reason.c_str());
    if (handshakesSuppressed)
        std::fprintf(out, "; %lld more not logged", static_cast<long long>(handshakesSuppressed));
    handshakesSuppressed = 0;
    std::fputc('\n', out);
    std::fflush(out);
}

bool RequestLog::Reopen()
{
    if (path.empty())
        return true;
    // The new file is opened before the old one is given up, so on failure logging goes on into
    // the old stream. If the file was renamed meanwhile, this creates a new one under the original
    // name.
    std::FILE* fresh = std::fopen(path.c_str(), "a");
    if (!fresh)
        return false;
    // Writers use the stream under this lock, so none can be in the middle of a line when it is
    // closed.
    std::lock_guard<std::mutex> lock(mutex);
    std::fclose(out);
    out = fresh;
    return true;
}

void ConfigureTls(asio::ssl::context& tls, const std::string& certFile, const std::string& keyFile)
{
    struct stat st {};
    if (::stat(keyFile.c_str(), &st) != 0)
        throw std::runtime_error("cannot read the key " + keyFile);
    // One bit for group or others is enough to refuse: mode 0640 leaves 040 and throws, 0600
    // leaves 0 and passes.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        throw std::runtime_error(keyFile + " may be read by others; it is the server's private key (chmod 600 it)");
    tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                    asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                    asio::ssl::context::single_dh_use | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX* ctx = tls.native_handle();
    // TLS 1.2: ephemeral key exchange and AEAD only (TLS 1.3 suites are all of that kind).
    if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(ctx,
                                "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305") != 1)
        throw std::runtime_error("cannot restrict the TLS suites");
    // The certificate goes in before the key, so that OpenSSL can compare them and a key of the
    // same type that does not match is refused here, at start. Both calls throw on failure.
    tls.use_certificate_chain_file(certFile);
    tls.use_private_key_file(keyFile, asio::ssl::context::pem);
}

class Session;

// Owned jointly by the HttpServer, the pending accept and each session, so it can outlive the
// HttpServer. The objects it only refers to must live until the last of those owners is gone.
struct HttpServer::Shared {
    asio::io_context& io;
    asio::ssl::context& tls;
    tcp::acceptor acceptor;
    Service& service;
    StoreWorker& worker;
    Limits limits;
    RequestLog& log;
    std::atomic<size_t> open{0};
    std::atomic<bool> stopping{false};

    // Every open session (for eviction and stopping) and how many come from each address.
    std::mutex mutex;
    // Raw pointers, valid only under the mutex: a session takes itself out in its destructor under
    // the same lock. To use one after unlocking, first get an owner through
    // weak_from_this().lock().
    std::list<Session*> sessions;
    std::map<std::string, size_t> perAddress;

    // The acceptor gets its own strand, so the accept handler and the close posted by Stop never
    // run at the same time.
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
    // A control byte could break up the log line. The cast matters where char is signed: without
    // it the bytes of "…" and other non-ASCII text would be negative and be replaced too.
    for (char& c : p)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return p;
}

}  // namespace

// One connection, moved on by its own completion handlers: each starts the next handshake, read or
// write, or closes. Other threads may only read the atomics or post to the strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<HttpServer::Shared> s, std::string address)
        : shared(std::move(s)), stream(std::move(socket), shared->tls), remote(std::move(address))
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        self = shared->sessions.insert(shared->sessions.end(), this);
    }
    ~Session()
    {
        // Undoes the registration and both counts; Accept raised the counts before the session was
        // constructed.
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->sessions.erase(self);
        if (--shared->perAddress[remote] == 0)
            shared->perAddress.erase(remote);
        --shared->open;
    }

    void Run()
    {
        // Separate from the constructor because shared_from_this needs an existing shared_ptr
        // owner. The dispatch moves from the acceptor's strand to the session's.
        asio::dispatch(stream.get_executor(), [me = shared_from_this()] { me->Handshake(); });
    }

    // Whether the session only waits (for its handshake or its next request), and since when.
    bool Waiting(std::chrono::steady_clock::time_point& since) const
    {
        since = waitingSince.load();
        return waiting.load();
    }

    // Makes room for a new connection: no longer counted as waiting at once (so the next one
    // picks another), closed on its strand if it still only waits there.
    void Evict()
    {
        waiting = false;
        asio::post(stream.get_executor(), [me = shared_from_this()] {
            // Asks `state`, not `waiting`, which was just cleared: a request may have begun since
            // the session was picked, and then it is allowed to finish.
            if (me->state == State::Waiting)
                me->Close();
        });
    }

    // Closes the session if it is still only waiting (on its strand).
    void CloseIfWaiting()
    {
        asio::post(stream.get_executor(), [me = shared_from_this()] {
            if (me->state == State::Waiting)
                me->Close();
        });
    }

private:
    // Strand-only state; `waiting` mirrors it for the acceptor (and is cleared by an eviction).
    enum class State { Busy, Waiting };
    void SetWaiting(bool w)
    {
        if (w)
            waitingSince = std::chrono::steady_clock::now();
        state = w ? State::Waiting : State::Busy;
        waiting = w;
    }

    void Handshake()
    {
        SetWaiting(true);
        beast::get_lowest_layer(stream).expires_after(shared->limits.handshakeTimeout);
        stream.async_handshake(asio::ssl::stream_base::server, [me = shared_from_this()](beast::error_code ec) {
            if (ec) {
                // An aborted operation comes from the session's own Close, after an eviction or a
                // stop, and is no refusal by either side.
                if (ec != asio::error::operation_aborted)
                    me->shared->log.Handshake(me->remote, ec == beast::error::timeout ? "timed out" : ec.message());
                me->Close();
                return;
            }
            me->Read();
        });
    }

    void Read()
    {
        // Catches a stop that came while the session was busy and so was passed over by
        // CloseIfWaiting.
        if (shared->stopping) {
            Shutdown();
            return;
        }
        SetWaiting(true);
        // Idle until the first byte of the next request; from then on the whole request must
        // arrive within the request time.
        beast::get_lowest_layer(stream).expires_after(shared->limits.idleTimeout);
        // A client may send its next request before the last answer, and those bytes are then
        // already in the buffer. Reading the socket first could wait for data that never comes.
        if (buffer.size() > 0) {
            ReadRequest();
            return;
        }
        stream.async_read_some(buffer.prepare(4096), [me = shared_from_this()](beast::error_code ec, size_t n) {
            if (ec) {
                me->Close();
                return;
            }
            me->buffer.commit(n);
            me->ReadRequest();
        });
    }

    void ReadRequest()
    {
        SetWaiting(false);
        // A Beast parser handles a single message, so each request gets a new one.
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(shared->limits.maxHeaderBytes));
        parser->body_limit(shared->limits.maxBodyBytes);
        // One deadline covers header and body together, so sending slowly does not extend it.
        beast::get_lowest_layer(stream).expires_after(shared->limits.requestTimeout);
        http::async_read(stream, buffer, *parser,
                         [me = shared_from_this()](beast::error_code ec, size_t) { me->OnRead(ec); });
    }

    void OnRead(beast::error_code ec)
    {
        // The peer left, or time ran out: the connection is closed with no answer and no log line.
        if (ec == http::error::end_of_stream || ec == asio::ssl::error::stream_truncated ||
            ec == beast::error::timeout || ec == asio::error::operation_aborted) {
            Close();
            return;
        }
        // Set after the request has been read, so the logged time leaves out the client's upload.
        started = std::chrono::steady_clock::now();
        if (ec) {
            // After a failed parse the start of the next request cannot be found in the stream, so
            // the connection ends with this answer.
            keepAlive = false;
            method = "-";
            path = "-";
            if (!parser->get().target().empty()) {  // the header was read
                method = std::string(parser->get().method_string());
                path = PathOf(parser->get().target());
            }
            // A parse error gets 400, a body over its limit 413, a header over its limit 431. An
            // error outside Beast's HTTP category came from the socket or TLS.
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
        // Prepare gets the whole target, query included, while `path` is cut for the log. It
        // yields either a finished Reply or a Request for the store.
        auto prepared = shared->service.Prepare(method, std::string_view(req.target().data(), req.target().size()),
                                                req.body());
        if (auto* r = std::get_if<Reply>(&prepared)) {
            Write(std::move(*r));
            return;
        }
        // No timer runs while the store has the request: its answer is always written.
        beast::get_lowest_layer(stream).expires_never();
        // The worker's callback only posts the reply back to the strand, since the stream must not
        // be touched from elsewhere.
        shared->worker.Submit(std::move(std::get<Request>(prepared)), [me = shared_from_this()](Reply r) {
            asio::post(me->stream.get_executor(), [me, r = std::move(r)]() mutable { me->Write(std::move(r)); });
        });
    }

    void Write(Reply r)
    {
        if (shared->stopping)
            keepAlive = false;
        // Shared with the completion handler because async_write refers to the message until it is
        // done.
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), version);
        res->set(http::field::server, "vossik-server");
        res->set(http::field::content_type, r.contentType);
        res->set(http::field::cache_control, "no-store");
        res->keep_alive(keepAlive);
        res->body() = std::move(r.body);
        // Derives Content-Length from the body, so it must come after the body is set.
        res->prepare_payload();
        const int64_t micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        shared->log.Line(remote, method, path, r.status, micros, r.accountId, r.reason);
        beast::get_lowest_layer(stream).expires_after(shared->limits.requestTimeout);
        http::async_write(stream, *res, [me = shared_from_this(), res](beast::error_code ec, size_t) {
            if (ec) {
                me->Close();
                return;
            }
            if (!res->keep_alive()) {
                me->Shutdown();
                return;
            }
            me->Read();
        });
    }

    // Sends the TLS closing message and gives the peer two seconds to answer it; the socket is
    // closed whatever the result.
    void Shutdown()
    {
        SetWaiting(false);
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
        stream.async_shutdown([me = shared_from_this()](beast::error_code) { me->Close(); });
    }

    // Closing aborts a pending operation, whose handler may call this again; the second pass
    // changes nothing.
    void Close()
    {
        SetWaiting(false);
        beast::error_code ignored;
        beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream).close();
    }

    std::shared_ptr<HttpServer::Shared> shared;
    beast::ssl_stream<beast::tcp_stream> stream;
    std::string remote;
    std::list<Session*>::iterator self;
    State state = State::Busy;
    std::atomic<bool> waiting{false};
    std::atomic<std::chrono::steady_clock::time_point> waitingSince{std::chrono::steady_clock::time_point{}};
    // 8192 is the most it may hold, not its first size. A header has to fit, while a longer body
    // is taken out piece by piece.
    beast::flat_buffer buffer{8192};
    std::optional<http::request_parser<http::string_body>> parser;
    std::string method, path;
    unsigned version = 11;
    bool keepAlive = true;
    std::chrono::steady_clock::time_point started;
};

namespace {

// At the connection limit: the session waiting longest (for its handshake or its next request)
// makes room. False when every open session has a request going.
bool MakeRoom(HttpServer::Shared& s)
{
    // Declared before the lock: the last owner of a session must let go of it only after the
    // lock is released (its destructor takes the lock).
    std::shared_ptr<Session> oldest;
    std::lock_guard<std::mutex> lock(s.mutex);
    Session* pick = nullptr;
    auto oldestSince = std::chrono::steady_clock::time_point::max();
    for (Session* p : s.sessions) {
        std::chrono::steady_clock::time_point since;
        // Finds the earliest start: of sessions waiting since seconds 10, 4 and 7 it picks the one
        // from 4.
        if (p->Waiting(since) && since < oldestSince) {
            pick = p;
            oldestSince = since;
        }
    }
    if (!pick)
        return false;
    // A session being destroyed waits for this lock and yields no owner: its slot is going anyway.
    oldest = pick->weak_from_this().lock();
    if (oldest)
        oldest->Evict();
    return true;
}

void Accept(std::shared_ptr<HttpServer::Shared> s)
{
    // The new socket gets a strand of its own, but this handler runs on the acceptor's. Accepts
    // are therefore handled one at a time, and between the checks below and the increments the
    // counts can only fall.
    s->acceptor.async_accept(asio::make_strand(s->io), [s](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !s->acceptor.is_open())
            return;
        if (!ec) {
            beast::error_code ignored;
            // Answers go out at once, not behind the session tickets sent after the handshake.
            socket.set_option(tcp::no_delay(true), ignored);
            auto ep = socket.remote_endpoint(ignored);
            std::string address = ignored ? "?" : ep.address().to_string();
            bool admit = true;
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                if (s->perAddress[address] >= s->limits.maxConnectionsPerAddress)
                    admit = false;
            }
            // Tested after the address limit, so an address already at its limit cannot push out
            // somebody else's session.
            if (admit && s->open.load() >= s->limits.maxConnections)
                admit = MakeRoom(*s);
            if (!admit) {
                s->log.Handshake(address, "too many connections");
                socket.close(ignored);  // the client sees the connection closed and retries later
            } else {
                {
                    std::lock_guard<std::mutex> lock(s->mutex);
                    ++s->perAddress[address];
                }
                ++s->open;
                std::make_shared<Session>(std::move(socket), s, std::move(address))->Run();
            }
        }
        // Runs after a failed or refused accept too; otherwise the server would stop taking
        // connections.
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

// Does not wait for sessions: their handlers may still run on the io_context afterwards.
HttpServer::~HttpServer() { Stop(); }

unsigned short HttpServer::Port() const
{
    beast::error_code ec;
    // Gives the port the system chose when the endpoint asked for port 0, and 0 once the acceptor
    // is closed.
    return shared->acceptor.local_endpoint(ec).port();
}

size_t HttpServer::Open() const { return shared->open.load(); }

void HttpServer::Stop()
{
    // Set before the sessions are gathered, so one that is busy now sees it in Write or at its
    // next Read.
    shared->stopping = true;
    asio::post(shared->acceptor.get_executor(), [s = shared] {
        beast::error_code ignored;
        s->acceptor.close(ignored);
    });
    // Declared outside the locked block: letting go of a last owner under the lock would run the
    // destructor, which takes the same mutex, and deadlock.
    std::vector<std::shared_ptr<Session>> all;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        for (Session* p : shared->sessions)
            if (auto owner = p->weak_from_this().lock())
                all.push_back(std::move(owner));
    }
    for (auto& session : all)
        session->CloseIfWaiting();
}

}  // namespace server
