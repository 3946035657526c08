// vossik-server: the development game server. HTTPS on a configured address; accounts in SQLite
// or PostgreSQL. SIGHUP reopens the log file; SIGTERM/SIGINT stop accepting, answer the requests
// in flight and exit.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl/context.hpp>

#include "HttpServer.h"
#include "ServerConfig.h"
#include "Service.h"
#include "Store.h"
#include "StoreWorker.h"

namespace asio = boost::asio;

// Exit codes: 0 after help or an orderly stop, 2 for bad arguments, 1 when the log cannot be
// opened or anything in the main block throws. The order of the declarations below matters, since
// C++ destroys them in reverse when the block ends or throws.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    bool help = false;
    auto config = server::ParseServerArgs(args, error, help);
    if (help) {
        std::fputs(server::ServerUsage().c_str(), stdout);
        return 0;
    }
    if (!config) {
        std::fprintf(stderr, "vossik-server: %s\n%s", error.c_str(), server::ServerUsage().c_str());
        return 2;
    }
    // Writing to a connection the peer has closed raises SIGPIPE, which would end the process by
    // default; ignored, the write just fails with an error.
    std::signal(SIGPIPE, SIG_IGN);
    ::umask(077);  // the database and log are the owner's only

    // Held outside the main try block, so the log outlasts the server and worker objects created
    // in it.
    std::unique_ptr<server::RequestLog> logFile;
    try {
        logFile = config->logFile.empty() ? std::make_unique<server::RequestLog>(stderr)
                                          : std::make_unique<server::RequestLog>(config->logFile);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "vossik-server: %s\n", ex.what());
        return 1;
    }
    server::RequestLog& log = *logFile;
    try {
        asio::ssl::context tls(asio::ssl::context::tls_server);
        server::ConfigureTls(tls, config->cert, config->key);
        auto store = server::OpenStore(config->db, config->dbConnections);
        // Wall-clock milliseconds, not the steady clock: the service's times are compared with
        // stored ones, which have to keep their meaning across restarts.
        server::Service service(config->service, [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        });
        // Declared after the I/O context: the worker is gone before the context, so answers it
        // hands over while stopping never reach a destroyed context.
        asio::io_context io(config->threads);
        // Comes after the store and service because its destructor still runs the queued requests
        // against both. The HTTP server, declared later, is destroyed first.
        server::StoreWorker worker(*store, service, config->groupCommitMax);
        const auto address = asio::ip::make_address(config->listen);
        server::HttpServer http(io, tls, {address, config->port}, service, worker, config->limits, log);

        // Stopping: no new connections, waiting ones closed, requests in flight answered (their
        // changes are committed before any answer), then the loop ends.
        asio::signal_set signals(io, SIGINT, SIGTERM);
        asio::steady_timer drain(io);
        // Checks the open connections every 10 ms until none is left or the deadline passes. The
        // deadline is copied into each new wait, so polling again does not extend it. It is a
        // std::function so that the timer's handler can call it again.
        std::function<void(std::chrono::steady_clock::time_point)> waitForOpen =
            [&](std::chrono::steady_clock::time_point deadline) {
                if (http.Open() == 0 || std::chrono::steady_clock::now() >= deadline) {
                    if (http.Open() > 0)
                        log.Note("vossik-server: " + std::to_string(http.Open()) + " connections still open at stop");
                    // Needed to make run() return: the pending SIGHUP wait counts as work and
                    // would otherwise keep the loop alive with no connection open.
                    io.stop();
                    return;
                }
                drain.expires_after(std::chrono::milliseconds(10));
                drain.async_wait([&, deadline](const boost::system::error_code&) { waitForOpen(deadline); });
            };
        // Waits for one signal and is not armed again, so a second SIGTERM during the drain
        // neither restarts nor shortens it.
        signals.async_wait([&](const boost::system::error_code& ec, int) {
            if (ec)
                return;
            log.Note("vossik-server stopping: finishing the requests in flight");
            http.Stop();
            waitForOpen(std::chrono::steady_clock::now() + config->stopTimeout);
        });
        // SIGHUP: the log file was moved away (rotation); write to a new one of its name.
        asio::signal_set hangup(io, SIGHUP);
        // One async_wait delivers one signal, so the handler arms the next wait itself; without
        // that a second SIGHUP would do nothing.
        std::function<void()> onHangup = [&] {
            hangup.async_wait([&](const boost::system::error_code& ec, int) {
                if (ec)
                    return;
                if (!log.Reopen())
                    log.Note("vossik-server: cannot reopen the log " + config->logFile + "; still writing the old one");
                onHangup();
            });
        };
        onHangup();
        if (!config->pidFile.empty())
            std::ofstream(config->pidFile, std::ios::trunc) << getpid() << "\n";
        std::printf("listening on %s:%u\n", config->listen.c_str(), static_cast<unsigned>(http.Port()));
        // Flushed because stdout is block-buffered when it is a pipe or file, and a process
        // waiting for this line would not see it.
        std::fflush(stdout);
        log.Note("vossik-server listening on " + config->listen + ":" + std::to_string(http.Port()) + ", db " +
                 server::RedactedDb(config->db));

        std::vector<std::thread> threads;
        // The main thread runs the loop too, so counting starts at 1: with 4 configured threads, 3
        // are started here.
        for (int i = 1; i < config->threads; ++i)
            threads.emplace_back([&] { io.run(); });
        io.run();
        for (auto& t : threads)
            t.join();
        if (!config->pidFile.empty())
            ::unlink(config->pidFile.c_str());
        // The sums become averages by whole-number division, with 0 shown when nothing was stored.
        // For example, 10 requests in 4 batches with 2000us spent in the store log 500us per
        // commit.
        const auto st = worker.Totals();
        const auto perRequest = [&](int64_t us) { return std::to_string(st.requests ? us / st.requests : 0); };
        log.Note("vossik-server stopped: " + std::to_string(st.requests) + " stored requests in " +
                 std::to_string(st.batches) + " commits, " +
                 std::to_string(st.batches ? st.storeMicros / st.batches : 0) + "us per commit; per request " +
                 perRequest(st.queuedMicros) + "us queued, " + perRequest(st.answeredMicros) +
                 "us from its commit's start to its answer");
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "vossik-server: %s\n", ex.what());
        return 1;
    }
    return 0;
}
