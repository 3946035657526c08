/*
 * Runs the server side of the integration tests. A DevConfig makes a temporary folder with keys,
 * certificates and settings; DevServer starts the real server on it as a child process, and
 * CannedServer answers scripted bodies from a thread using the same certificate. Both keep to
 * loopback, and a DevConfig must outlive the DevServer that refers to it. RawPost is the client
 * for sending a body of the test's own making to either one.
 */
#include "DevServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

// POSIX leaves it to the program to declare this; it hands the test's own environment on to the
// child.
extern char** environ;

namespace testnet {
namespace fs = std::filesystem;

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back.
// Returns 0 when either call fails.
int FreePort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

DevConfig::DevConfig(const std::string& tag)
{
    // The process id keeps test programs running side by side apart: the tag "end-of-level" in
    // process 4242 gives "vossik-it-end-of-level-4242". A leftover folder of that name is emptied
    // first.
    dir = fs::temp_directory_path() / ("vossik-it-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    port = FreePort();
    const std::string cmd = std::string("'") + VOSSIK_DEV_CONFIG + "' '" + dir.string() + "' --port " +
                            std::to_string(port) + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("dev-config.sh failed");
}

DevConfig::~DevConfig()
{
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string DevConfig::RequestKeyHex() const
{
    std::ifstream in(ClientConf());
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("request_key = ", 0) == 0)
            return line.substr(14);
    return {};
}

DevServer::DevServer(const DevConfig& c, std::vector<std::string> e) : config(c), extra(std::move(e)) {}

DevServer::~DevServer() { Kill(); }

// Spawns the server with its standard output on a pipe and takes its first line as the sign that
// it is ready. Calling it while the process runs does nothing and returns true; after a failure no
// process is left behind.
bool DevServer::Start()
{
    if (pid > 0)
        return true;
    int out[2];
    if (::pipe(out) != 0)
        return false;
    std::vector<std::string> args{VOSSIK_SERVER_BIN, "--config", config.ServerConf(), "--new-account-usd", "1950"};
    // The caller's arguments come last so that they can override the default balance before them.
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which therefore must not change until the
    // spawn is done. The list has to end with a null pointer.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // The child inherits the spawning thread's CPU mask.
    cpu_set_t saved;
    CPU_ZERO(&saved);
    // The mask is narrowed on this thread just for the spawn and restored right after, so the test
    // itself keeps all its CPUs. If the old mask cannot be read, the process starts unpinned.
    const bool pin = !cpus.empty() && sched_getaffinity(0, sizeof saved, &saved) == 0;
    if (pin) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus)
            CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    if (pin)
        sched_setaffinity(0, sizeof saved, &saved);
    // The parent's copy of the write end must be closed too; otherwise a server that exits early
    // would never cause an end of file, and the loop below would run to its deadline.
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) {
        // posix_spawn leaves the id unspecified on failure, and the other methods take a positive
        // one for a running process.
        pid = -1;
        ::close(out[0]);
        return false;
    }
    // Ready once it says where it listens.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waits at most 100 ms at a time so that the 10 s deadline is noticed even when the server
        // prints nothing.
        if (::poll(&p, 1, 100) > 0) {
            char buf[256];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(out[0]);
    // Covers a timeout, an early exit and any other first output; Kill also reaps the process.
    if (text.rfind("listening on ", 0) != 0) {
        Kill();
        return false;
    }
    return true;
}

void DevServer::Kill()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    // Waiting reaps the child, which would otherwise stay a zombie. Resetting the id afterwards
    // makes a second call, such as the destructor's, do nothing.
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

void DevServer::Stop()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// Leaves the id in place, so Running stays true until Wait, Stop or Kill has reaped the process.
void DevServer::Signal(int sig)
{
    if (pid > 0)
        ::kill(pid, sig);
}

int DevServer::Wait()
{
    if (pid <= 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    // A server that exits with 3 gives 3; one ended by a signal has no exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DevServer::Log() const
{
    std::ifstream in(config.dir / "devserver" / "server.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads the whole log again every 20 ms. The text is looked for before the time is checked, so
// even a wait of 0 seconds looks once.
bool DevServer::LogHas(const std::string& text, double seconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Log().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The serving thread and the test's thread share the answers, the counts and the stop flag, all
// guarded by the mutex. Connections are served one after another.
struct CannedServer::Impl {
    boost::asio::io_context io;
    boost::asio::ssl::context tls{boost::asio::ssl::context::tls_server};
    boost::asio::ip::tcp::acceptor acceptor{io};
    std::mutex mutex;
    std::map<std::string, std::vector<std::string>> answers;
    std::map<std::string, int> counts;
    std::thread thread;
    bool stopping = false;

    // Counts the request, then picks its body. With answers A and B, three requests get A, B and
    // B, because the last one is never removed. A path without answers gets "{}", except "/ctime",
    // whose fixed time gives way once a test sets its own.
    std::string Next(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++counts[path];
        if (path == "/ctime" && !answers.count(path))
            return "1700000000";
        auto& q = answers[path];
        if (q.empty())
            return "{}";
        std::string b = q.front();
        if (q.size() > 1)
            q.erase(q.begin());
        return b;
    }

    void Serve()
    {
        namespace beast = boost::beast;
        namespace http = beast::http;
        for (;;) {
            boost::system::error_code ec;
            boost::asio::ip::tcp::socket socket(io);
            acceptor.accept(socket, ec);
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Checked after accept returns and before the connection is used, because the
                // destructor's last connection carries no request.
                if (stopping)
                    return;
            }
            if (ec)
                continue;
            try {
                beast::ssl_stream<boost::asio::ip::tcp::socket&> stream(socket, tls);
                stream.handshake(boost::asio::ssl::stream_base::server);
                beast::flat_buffer buf;
                http::request<http::string_body> req;
                http::read(stream, buf, req);
                http::response<http::string_body> res(http::status::ok, 11);
                res.body() = Next(std::string(req.target()));
                // One request per connection, so the thread returns to accept instead of waiting
                // on an idle client.
                res.keep_alive(false);
                res.prepare_payload();
                http::write(stream, res);
                // Takes an error code because a client may already have closed its side after
                // reading the answer. Errors earlier in the exchange throw and end just that
                // connection.
                stream.shutdown(ec);
            } catch (const std::exception&) {
            }
        }
    }
};

CannedServer::CannedServer(const DevConfig& config) : impl(std::make_unique<Impl>())
{
    namespace asio = boost::asio;
    impl->tls.use_certificate_chain_file((config.dir / "devserver" / "server.pem").string());
    impl->tls.use_private_key_file((config.dir / "devserver" / "server.key").string(), asio::ssl::context::pem);
    asio::ip::tcp::endpoint at(asio::ip::make_address("127.0.0.1"), 0);
    impl->acceptor.open(at.protocol());
    impl->acceptor.bind(at);
    impl->acceptor.listen();
    // The kernel chose the port at bind, so it is read back here. Listening starts before the
    // thread does, so clients can connect as soon as the constructor returns.
    port = impl->acceptor.local_endpoint().port();
    impl->thread = std::thread([this] { impl->Serve(); });
}

CannedServer::~CannedServer()
{
    {
        // The flag must be set before the connection below is made, or the thread could wake, find
        // it unset and block in accept again. The join then keeps the shared state alive until the
        // thread has finished.
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->stopping = true;
    }
    // Wake the blocking accept with one last connection.
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket s(io);
    boost::system::error_code ec;
    s.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    impl->thread.join();
}

void CannedServer::Answer(const std::string& path, std::vector<std::string> bodies)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    // Replaces what was left of the path's earlier answers; its request count goes on.
    impl->answers[path] = std::move(bodies);
}

int CannedServer::Requests(const std::string& path)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    // A path not asked for yet gets an entry of 0.
    return impl->counts[path];
}

RawReply RawPost(int port, const std::string& caFile, const std::string& path, const std::string& body)
{
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    namespace http = beast::http;
    RawReply reply;
    try {
        asio::io_context io;
        asio::ssl::context tls(asio::ssl::context::tls_client);
        tls.load_verify_file(caFile);
        tls.set_verify_mode(asio::ssl::verify_peer);
        beast::ssl_stream<beast::tcp_stream> stream(io, tls);
        // Besides a chain to the given authority, the certificate must be valid for this address,
        // or the handshake throws and the reply keeps status 0.
        stream.set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(10));
        beast::get_lowest_layer(stream).connect(
            asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        stream.handshake(asio::ssl::stream_base::client);
        http::request<http::string_body> req(http::verb::post, path, 11);
        req.set(http::field::host, "127.0.0.1");
        req.body() = body;
        // Sets the Content-Length header from the body, so it has to come after the body is
        // assigned.
        req.prepare_payload();
        http::write(stream, req);
        beast::flat_buffer buf;
        http::response<http::string_body> res;
        http::read(stream, buf, res);
        reply.status = static_cast<int>(res.result_int());
        reply.body = res.body();
    } catch (const std::exception&) {
        reply.status = 0;
    }
    return reply;
}

}  // namespace testnet
