// vossik-server: the development game server. HTTPS on a configured address; accounts in SQLite.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>

#include "HttpServer.h"
#include "ServerConfig.h"
#include "Service.h"
#include "Store.h"
#include "StoreWorker.h"

namespace asio = boost::asio;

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
    std::signal(SIGPIPE, SIG_IGN);
    ::umask(077);  // the database and log are the owner's only

    std::FILE* logOut = stderr;
    if (!config->logFile.empty()) {
        logOut = std::fopen(config->logFile.c_str(), "a");
        if (!logOut) {
            std::fprintf(stderr, "vossik-server: cannot open the log %s\n", config->logFile.c_str());
            return 1;
        }
    }
    server::RequestLog log(logOut);
    try {
        auto store = server::OpenSqliteStore(config->db);
        server::Service service(config->service, [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        });
        asio::ssl::context tls(asio::ssl::context::tls_server);
        tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                        asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
        tls.use_certificate_chain_file(config->cert);
        tls.use_private_key_file(config->key, asio::ssl::context::pem);

        // Declared after the I/O context: the worker is gone before the context, so answers it
        // hands over while stopping never reach a destroyed context.
        asio::io_context io(config->threads);
        server::StoreWorker worker(*store, service, config->groupCommitMax);
        const auto address = asio::ip::make_address(config->listen);
        server::HttpServer http(io, tls, {address, config->port}, service, worker, config->limits, log);

        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&](const boost::system::error_code&, int) {
            http.Stop();
            io.stop();
        });
        if (!config->pidFile.empty())
            std::ofstream(config->pidFile, std::ios::trunc) << getpid() << "\n";
        std::printf("listening on %s:%u\n", config->listen.c_str(), static_cast<unsigned>(http.Port()));
        std::fflush(stdout);
        log.Note("vossik-server listening on " + config->listen + ":" + std::to_string(http.Port()) + ", db " +
                 config->db);

        std::vector<std::thread> threads;
        for (int i = 1; i < config->threads; ++i)
            threads.emplace_back([&] { io.run(); });
        io.run();
        for (auto& t : threads)
            t.join();
        if (!config->pidFile.empty())
            ::unlink(config->pidFile.c_str());
        const auto st = worker.Totals();
        log.Note("vossik-server stopped: " + std::to_string(st.requests) + " stored requests in " +
                 std::to_string(st.batches) + " commits, " +
                 std::to_string(st.batches ? st.storeMicros / st.batches : 0) + "us per commit");
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "vossik-server: %s\n", ex.what());
        return 1;
    }
    return 0;
}
