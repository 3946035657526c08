// Sustained load on vossik-server: many keep-alive TLS connections on loopback, each with its own
// account, sending freshly enciphered requests back to back for a fixed time. Reports requests
// per second and latency percentiles. The server runs on two CPUs, the load on others.
//   VOSSIK_BENCH_SECONDS (default 5), VOSSIK_BENCH_CONNECTIONS (default 64)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <nlohmann/json.hpp>

#include "DevServer.h"
#include "wire/Wire.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

namespace {

// An unset or empty variable gives the fallback. Text that doesn't start with a number gives 0,
// since `atoi` reports no error.
int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Wall-clock time for the `Ts` field of requests. Durations use the steady `Clock` instead, which
// doesn't jump when the system time is set.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// What all connections of one `RunLoad` call have in common. The key, path and end time are
// written before the load threads start and only read while they run.
struct Shared {
    ciphers::Bytes key;
    std::string path;
    Clock::time_point end;
    // Guards `latenciesMs` alone, which both load threads may append to.
    std::mutex mutex;
    std::vector<double> latenciesMs;
    // Counts connections that broke off as well as answers with a status other than 200.
    std::atomic<int64_t> errors{0};
};

// One keep-alive connection sending requests for its account until the end time.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // The strand keeps the handlers of one connection from running at the same time on the two
    // load threads, so its members need no lock. `s` and `tls` are held by reference and must
    // outlive the connection.
    Connection(asio::io_context& io, asio::ssl::context& tls, Shared& s, std::string token, int port)
        : shared(s), token(std::move(token)), port(port), stream(asio::make_strand(io), tls)
    {
    }
    // Connects, shakes hands and starts the request loop. The object must already be owned by a
    // `shared_ptr`: each pending handler holds a copy, and that is all that keeps the connection
    // alive.
    void Run()
    {
        stream.set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
        beast::get_lowest_layer(stream).async_connect(
            asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)),
            [self = shared_from_this()](beast::error_code ec) {
                if (ec)
                    return self->Fail();
                self->stream.async_handshake(asio::ssl::stream_base::client, [self](beast::error_code ec2) {
                    if (ec2)
                        return self->Fail();
                    self->Send();
                });
            });
    }

private:
    // Starts no new operation, so the connection ends here without a retry, and the last handler's
    // `self` releases it.
    void Fail() { ++shared.errors; }
    void Send()
    {
        // The time is checked only between requests. One sent just before the end is still
        // answered and counted, so a run lasts slightly longer than the configured seconds.
        if (Clock::now() >= shared.end) {
            Finish();
            return;
        }
        wire::Fields f{{"Token", token}, {"Ts", NowMs()}, {"Ver", std::string("bench")}};
        if (shared.path == "/connect/gonext")
            f.emplace_back("RewardId", int32_t{1});
        // The request is a member because `async_write` uses it until its handler runs, long after
        // `Send` has returned.
        req = {http::verb::post, shared.path, 11};
        req.set(http::field::host, "127.0.0.1");
        req.keep_alive(true);
        req.body() = wire::SealBody(wire::WriteJsonObject(f), shared.key);
        // Sets the content length from the body, so it has to follow the assignment of the body.
        req.prepare_payload();
        // Taken after the body is sealed, so the client's own enciphering is not part of the
        // latency.
        started = Clock::now();
        http::async_write(stream, req, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return self->Fail();
            // The read expects an empty message, so the previous answer is cleared. `buffer` is
            // kept, as it may already hold bytes received beyond that answer.
            self->res = {};
            http::async_read(self->stream, self->buffer, self->res, [self](beast::error_code ec2, size_t) {
                if (ec2)
                    return self->Fail();
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - self->started).count();
                // A status other than 200 adds an error, but its latency is still recorded and the
                // connection goes on.
                if (self->res.result_int() != 200)
                    ++self->shared.errors;
                self->mine.push_back(ms);
                self->Send();
            });
        });
    }
    // Merges this connection's samples once, at its end. Collecting them in `mine` until then
    // spares the threads a lock on every request, which would disturb the latencies being
    // measured.
    void Finish()
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.latenciesMs.insert(shared.latenciesMs.end(), mine.begin(), mine.end());
    }

    Shared& shared;
    std::string token;
    int port;
    beast::ssl_stream<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> req;
    http::response<http::string_body> res;
    Clock::time_point started;
    std::vector<double> mine;
};

// The PostgreSQL cluster of the benchmarks: VOSSIK_BENCH_PG_URL, or a throw-away one started here
// (scripts/pg-test-cluster.sh) and stopped at exit.
struct PgCluster {
    // Empty when no cluster could be had; `Fresh` then returns an empty string and `RunLoad` skips
    // the benchmark.
    std::string uri;
    // Folder of the cluster started here. It stays empty when the environment supplied the
    // cluster, and the destructor then leaves that one running.
    std::string state;
    PgCluster()
    {
        if (const char* u = std::getenv("VOSSIK_BENCH_PG_URL"); u && *u) {
            uri = u;
            return;
        }
        state = (std::filesystem::temp_directory_path() / ("vossik-bench-pg-" + std::to_string(getpid()))).string();
        // The single quotes keep paths with spaces as one shell argument each.
        const std::string cmd = std::string("'") + VOSSIK_PG_CLUSTER + "' start '" + state + "'";
        if (std::system(cmd.c_str()) == 0) {
            std::ifstream in(state + "/pg.url");
            std::getline(in, uri);
        }
    }
    ~PgCluster()
    {
        if (!state.empty() && std::system((std::string("'") + VOSSIK_PG_CLUSTER + "' stop '" + state + "'").c_str()) != 0)
            std::fprintf(stderr, "the benchmark's PostgreSQL cluster did not stop cleanly\n");
    }
    // A database of its own for one run.
    std::string Fresh()
    {
        // The process id keeps names apart between concurrent runs, the counter between calls
        // within one run.
        static int n = 0;
        if (uri.empty())
            return {};
        const std::string name = "bench" + std::to_string(getpid()) + "_" + std::to_string(n++);
        if (std::system(("psql -q '" + uri + "' -c 'CREATE DATABASE " + name + "' >/dev/null").c_str()) != 0)
            return {};
        // Replaces what follows the last slash: a URI ending in `/postgres` becomes one ending in
        // `/bench4242_0` for process 4242's first database.
        return uri.substr(0, uri.rfind('/') + 1) + name;
    }
};

// The cluster is started by the first call, so a run with only the SQLite benchmarks never starts
// one. Being static, it is destroyed at normal exit, which stops it.
PgCluster& Pg()
{
    static PgCluster cluster;
    return cluster;
}

// processes 0: SQLite in one process; else that many processes on one PostgreSQL database. Every
// server process shares the same two CPUs; the load runs on others.
void RunLoad(benchmark::State& state, const std::string& path, std::vector<std::string> serverArgs, int processes = 0)
{
    // The phases run in a fixed order: start the servers, register the accounts, run the timed
    // load, stop the servers, then read the log and work out the counters. Only the load is timed.
    const int seconds = EnvInt("VOSSIK_BENCH_SECONDS", 5);
    const int connections = EnvInt("VOSSIK_BENCH_CONNECTIONS", 64);
    testnet::DevConfig config("bench");
    std::string db;
    if (processes > 0) {
        db = Pg().Fresh();
        if (db.empty()) {
            state.SkipWithError("no PostgreSQL cluster");
            return;
        }
    }
    const unsigned cpus = std::thread::hardware_concurrency();
    std::vector<std::unique_ptr<testnet::DevServer>> servers;
    std::vector<int> ports;
    for (int i = 0; i < std::max(processes, 1); ++i) {
        // Only the first server takes the port from the configuration; each further one needs a
        // free port, and its own pid and log file, numbered by `i`.
        const int port = i == 0 ? config.port : testnet::FreePort();
        std::vector<std::string> args = serverArgs;
        args.insert(args.end(), {"--max-strength", "1000000000", "--port", std::to_string(port), "--pid-file",
                                 (config.dir / ("s" + std::to_string(i) + ".pid")).string(), "--log-file",
                                 (config.dir / ("requests" + std::to_string(i) + ".log")).string()});
        // Enough connections that many commits share each flush of PostgreSQL's log.
        if (!db.empty())
            args.insert(args.end(), {"--db", db, "--db-connections", std::to_string(EnvInt("VOSSIK_BENCH_PG_CONNECTIONS", 32))});
        servers.push_back(std::make_unique<testnet::DevServer>(config, args));
        // Two CPUs for the servers and two for the load need at least four. On a smaller machine
        // nothing is pinned and both sides compete for the same CPUs.
        if (cpus >= 4)
            servers.back()->SetCpus({0, 1});
        if (!servers.back()->Start()) {
            state.SkipWithError("vossik-server did not start");
            return;
        }
        ports.push_back(port);
    }
    Shared shared;
    // Dereferenced without a test: the configuration must supply a key that parses.
    shared.key = *wire::ParseRequestKey(config.RequestKeyHex());
    shared.path = path;

    // One account per connection.
    std::vector<std::string> tokens;
    // All accounts are registered through the first server. With several processes the others can
    // serve them too, because they share one database.
    for (int i = 0; i < connections; ++i) {
        const std::string body = wire::SealBody(
            wire::WriteJsonObject({{"N1", int32_t{1}}, {"Ts", NowMs()}, {"Cc", std::string("US")}, {"Ver", std::string("b")}}),
            shared.key);
        auto r = testnet::RawPost(ports[0], config.CaFile(), "/connect/register", body);
        if (r.status != 200) {
            state.SkipWithError("register failed");
            return;
        }
        const std::string t = nlohmann::json::parse(r.body)["Token"];
        // Keeps what follows the first dot, so `ab.cd` gives `cd`. Without a dot, `npos + 1` wraps
        // to 0 and the whole string is kept.
        tokens.push_back(t.substr(t.find('.') + 1));
    }

    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.load_verify_file(config.CaFile());
    tls.set_verify_mode(asio::ssl::verify_peer);
    for (auto _ : state) {
        asio::io_context io;
        const auto begin = Clock::now();
        // Must be set before `Run`, since each connection compares the clock with it before every
        // request.
        shared.end = begin + std::chrono::seconds(seconds);
        // Connections are dealt out in turn: 64 of them on two ports make 32 each. They are
        // started before the threads, because `io.run()` returns at once when it finds no work.
        for (int i = 0; i < connections; ++i)
            std::make_shared<Connection>(io, tls, shared, tokens[static_cast<size_t>(i)],
                                         ports[static_cast<size_t>(i) % ports.size()])
                ->Run();
        // The load runs on CPUs the server does not use.
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&io, t, cpus] {
                // Thread 0 goes to CPU 2 and thread 1 to CPU 3; the 0 passed to
                // `sched_setaffinity` means the calling thread.
                if (cpus >= 4) {
                    cpu_set_t set;
                    CPU_ZERO(&set);
                    CPU_SET(2 + t, &set);
                    sched_setaffinity(0, sizeof set, &set);
                }
                // Returns once no operation is pending, that is, when each connection has finished
                // or failed.
                io.run();
            });
        for (auto& t : threads)
            t.join();
        // Runs until the last connection is done, so it includes connecting and the TLS
        // handshakes.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    // Stopping comes before the log is read, as the line looked for below contains `stopped:`.
    for (auto& server : servers)
        server->Stop();
    {
        // The first server's own account of its commits (last line of its log).
        std::ifstream in(config.dir / "requests0.log");
        std::string line, last;
        while (std::getline(in, line))
            if (line.find("stopped:") != std::string::npos)
                last = line;
        // The label is the text after the first colon and space of that line. If there was no such
        // line, `last` is empty and no label is set.
        if (auto p = last.find(": "); p != std::string::npos)
            state.SetLabel(last.substr(p + 2));
    }
    auto& l = shared.latenciesMs;
    std::sort(l.begin(), l.end());
    // Takes the sample at position p * size of the sorted list, cut to a whole number: with 200
    // samples p99 is index 198. The `min` keeps the index inside the list for p near 1.
    auto pct = [&](double p) { return l.empty() ? 0.0 : l[std::min(l.size() - 1, static_cast<size_t>(p * l.size()))]; };
    // Divides by the configured seconds, not the measured time. The samples aren't cleared between
    // iterations either, so the figure holds for a single iteration only.
    state.counters["req_per_s"] = benchmark::Counter(static_cast<double>(l.size()) / seconds);
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = l.empty() ? 0.0 : l.back();
    state.counters["errors"] = static_cast<double>(shared.errors.load());
    state.counters["connections"] = connections;
}

// Fresh TLS connections one after another: the handshake, then the first answer on it (what a
// player waits for at every start), as p50/p99 over many connections.
void FreshConnections(benchmark::State& state)
{
    testnet::DevConfig config("bench-fresh");
    testnet::DevServer server(config, {"--log-file", (config.dir / "requests.log").string()});
    // Only the server is pinned here; the client loop runs on the benchmark's own thread, wherever
    // the system puts it.
    if (std::thread::hardware_concurrency() >= 4)
        server.SetCpus({0, 1});
    if (!server.Start()) {
        state.SkipWithError("vossik-server did not start");
        return;
    }
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.load_verify_file(config.CaFile());
    tls.set_verify_mode(asio::ssl::verify_peer);
    std::vector<double> handshakes, firsts;
    const int count = EnvInt("VOSSIK_BENCH_FRESH", 300);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            asio::io_context io;
            // A new stream each time and no saved session to resume, so each pass pays for a full
            // handshake.
            beast::ssl_stream<beast::tcp_stream> stream(io, tls);
            const auto t0 = Clock::now();
            // This call and the ones below take no error code, so a failure throws instead of
            // being counted.
            beast::get_lowest_layer(stream).connect(
                asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(config.port)));
            stream.handshake(asio::ssl::stream_base::client);
            const auto t1 = Clock::now();
            http::request<http::string_body> req{http::verb::post, "/ctime", 11};
            req.set(http::field::host, "127.0.0.1");
            req.prepare_payload();
            http::write(stream, req);
            beast::flat_buffer buffer;
            http::response<http::string_body> res;
            http::read(stream, buffer, res);
            const auto t2 = Clock::now();
            // The handshake figure includes the TCP connect, as `t0` is taken before it. The first
            // answer is timed from the end of the handshake, so the two don't overlap.
            handshakes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            firsts.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    server.Stop();
    // Takes the samples by value because it sorts them; the caller's vectors keep their order.
    auto pct = [](std::vector<double> v, double p) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
    };
    state.counters["handshake_p50_ms"] = pct(handshakes, 0.5);
    state.counters["first_answer_p50_ms"] = pct(firsts, 0.5);
    state.counters["first_answer_p99_ms"] = pct(firsts, 0.99);
    state.counters["connections"] = static_cast<double>(firsts.size());
}

}  // namespace

static void BM_ServerTime(benchmark::State& s) { RunLoad(s, "/ctime", {}); }
static void BM_Login(benchmark::State& s) { RunLoad(s, "/connect/login", {}); }
static void BM_SpendEnergy(benchmark::State& s) { RunLoad(s, "/connect/gonext", {}); }
// Differs from `BM_SpendEnergy` in one server option only, so the two results can be compared
// directly.
static void BM_SpendEnergyCommitEach(benchmark::State& s) { RunLoad(s, "/connect/gonext", {"--group-commit-max", "1"}); }
// One server process as in `BM_Login`, but on PostgreSQL, which separates the cost of the database
// from that of running two processes.
static void BM_LoginPostgres1(benchmark::State& s) { RunLoad(s, "/connect/login", {}, 1); }
static void BM_SpendEnergyPostgres1(benchmark::State& s) { RunLoad(s, "/connect/gonext", {}, 1); }
static void BM_LoginPostgres2(benchmark::State& s) { RunLoad(s, "/connect/login", {}, 2); }
static void BM_SpendEnergyPostgres2(benchmark::State& s) { RunLoad(s, "/connect/gonext", {}, 2); }
static void BM_FreshConnectionFirstAnswer(benchmark::State& s) { FreshConnections(s); }

// `UseManualTime` belongs with the `SetIterationTime` call in `RunLoad`. The single iteration
// matters too, because the samples and the rate are worked out for one load period.
BENCHMARK(BM_ServerTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Login)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpendEnergy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpendEnergyCommitEach)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginPostgres1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpendEnergyPostgres1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginPostgres2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpendEnergyPostgres2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// No manual time here, since `FreshConnections` never sets an iteration time; its results are in
// the counters.
BENCHMARK(BM_FreshConnectionFirstAnswer)->Iterations(1)->Unit(benchmark::kMillisecond);
