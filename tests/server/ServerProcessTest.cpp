// The real vossik-server as a process (or two on one PostgreSQL database): concurrent requests
// change each value exactly once, TLS takes only forward-secret AEAD suites and an owner-only
// key, refused handshakes are logged without flooding the log, SIGHUP lets the log rotate,
// SIGTERM answers the requests in flight, and idle or slow connections cannot lock players out.
#include <gtest/gtest.h>
#include <signal.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include "DevServer.h"
#include "PgTest.h"
#include "QueryDb.h"
#include "wire/Wire.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using json = nlohmann::json;
using testnet::DevConfig;
using testnet::DevServer;

namespace {

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A TLS connection to the server, opened by hand: source address, protocol and suites as asked.
class Client {
public:
    Client(int port, const std::string& caFile, const std::string& source = "127.0.0.1",
           const std::function<void(SSL_CTX*)>& tune = {})
        : tls(asio::ssl::context::tls_client)
    {
        tls.load_verify_file(caFile);
        tls.set_verify_mode(asio::ssl::verify_peer);
        if (tune)
            tune(tls.native_handle());
        stream = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(io, tls);
        auto& socket = beast::get_lowest_layer(*stream).socket();
        socket.open(asio::ip::tcp::v4());
        socket.bind({asio::ip::make_address(source), 0});
        Timeout(std::chrono::seconds(10));
        beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(10));
        beast::error_code ec;
        socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
        if (ec)
            return;
        stream->handshake(asio::ssl::stream_base::client, ec);
        ok = !ec;
    }
    bool Ok() const { return ok; }
    bool Write(const std::string& raw)
    {
        beast::error_code ec;
        asio::write(*stream, asio::buffer(raw), ec);
        return !ec;
    }
    // The status of the next answer, 0 when the connection ended first.
    int Read(std::string* body = nullptr)
    {
        beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(10));
        http::response<http::string_body> res;
        beast::error_code ec;
        http::read(*stream, buffer, res, ec);
        if (ec)
            return 0;
        if (body)
            *body = res.body();
        return static_cast<int>(res.result_int());
    }
    // Whether the server closed the connection within the time, without answering.
    bool ClosedWithin(std::chrono::seconds s)
    {
        char c;
        bool ended = false;
        stream->async_read_some(asio::buffer(&c, 1), [&](beast::error_code ec, size_t) { ended = ec.failed(); });
        io.restart();
        io.run_for(s);
        if (!io.stopped()) {
            beast::get_lowest_layer(*stream).cancel();
            io.run();
            return false;
        }
        return ended;
    }
    static std::string Post(const std::string& path, const std::string& body)
    {
        return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }

private:
    // Blocking calls end after this long (the stream's own timer is for asynchronous calls).
    void Timeout(std::chrono::seconds s)
    {
        timeval tv{static_cast<time_t>(s.count()), 0};
        const int fd = beast::get_lowest_layer(*stream).socket().native_handle();
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }

    asio::io_context io;
    asio::ssl::context tls;
    // Made after the context is tuned: a stream takes the context's settings when it is made.
    std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> stream;
    beast::flat_buffer buffer;
    bool ok = false;
};

// A plain TCP connection that never speaks.
class Silent {
public:
    explicit Silent(int port, const char* source = "127.0.0.1")
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~Silent() { ::close(fd); }
    Silent(const Silent&) = delete;
    Silent& operator=(const Silent&) = delete;
    void Send(const std::string& s) { ::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

private:
    int fd = -1;
};

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The test's name as a folder name ("Suite/Test" of a parameterised test has a slash).
std::string TestTag()
{
    std::string t = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : t)
        if (c == '/')
            c = '-';
    return t;
}

struct ServerProcess : ::testing::Test {
    DevConfig config{TestTag()};
    ciphers::Bytes key = *wire::ParseRequestKey(config.RequestKeyHex());

    std::string Seal(wire::Fields f) { return wire::SealBody(wire::WriteJsonObject(f), key); }
    std::string Register(int port)
    {
        auto r = testnet::RawPost(port, config.CaFile(), "/connect/register",
                                  Seal({{"N1", int32_t{1}}, {"Ts", NowMs()}, {"Cc", std::string("US")},
                                        {"Ver", std::string("t")}}));
        EXPECT_EQ(r.status, 200) << r.body;
        const std::string t = r.status == 200 ? json::parse(r.body)["Token"].get<std::string>() : ".";
        return t.substr(t.find('.') + 1);
    }
    std::string Body(const std::string& token, wire::Fields extra = {})
    {
        wire::Fields f{{"Token", token}, {"Ts", NowMs()}, {"Ver", std::string("t")}};
        f.insert(f.end(), extra.begin(), extra.end());
        return Seal(f);
    }
};

// Two processes on one PostgreSQL database, or one on SQLite: every value changes exactly once.
struct Concurrency : ServerProcess, ::testing::WithParamInterface<std::string> {};

TEST_P(Concurrency, SixtyFourConcurrentRequestsChangeEachValueExactlyOnce)
{
    const bool pg = GetParam() == "postgresql";
    std::unique_ptr<pgtest::Schema> schema;
    std::vector<std::unique_ptr<DevServer>> servers;
    std::vector<int> ports;
    const int processes = pg ? 2 : 1;
    if (pg)
        schema = std::make_unique<pgtest::Schema>();
    for (int i = 0; i < processes; ++i) {
        const int port = i == 0 ? config.port : testnet::FreePort();
        std::vector<std::string> args{"--new-account-usd", "4000", "--port", std::to_string(port),
                                      "--pid-file", (config.dir / ("s" + std::to_string(i) + ".pid")).string(),
                                      "--log-file", (config.dir / ("s" + std::to_string(i) + ".log")).string()};
        if (pg)
            args.insert(args.end(), {"--db", schema->Uri(), "--db-connections", "8"});
        servers.push_back(std::make_unique<DevServer>(config, args));
        ASSERT_TRUE(servers.back()->Start()) << "server " << i << " did not start";
        ports.push_back(port);
    }
    auto account = [&](const std::string& column) -> int64_t {
        const std::string sql = "SELECT " + column + " FROM accounts";
        return pg ? std::stoll(schema->Exec(sql)) : testnet::QueryInt(config.Db(), sql);
    };
    const std::string token = Register(ports[0]);
    // Sends the 64 bodies at once, alternating between the processes; the statuses by count.
    auto storm = [&](const std::string& path, const std::vector<std::string>& bodies) {
        std::vector<int> status(bodies.size());
        std::vector<std::thread> threads;
        std::atomic<int> ready{0};
        for (size_t i = 0; i < bodies.size(); ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < static_cast<int>(bodies.size()))
                    std::this_thread::yield();
                status[i] = testnet::RawPost(ports[i % ports.size()], config.CaFile(), path, bodies[i]).status;
            });
        for (auto& t : threads)
            t.join();
        std::map<int, int> byStatus;
        for (int s : status)
            ++byStatus[s];
        return byStatus;
    };

    // 64 duplicate withdrawals (new bodies, the same count and payout): one cash-out.
    std::vector<std::string> withdrawals;
    for (int i = 0; i < 64; ++i)
        withdrawals.push_back(Body(token, {{"GCount", int32_t{0}}, {"Account", std::string("acct")},
                                           {"AccountName", std::string("Ann")}, {"Email", std::string("a@b.c")}}));
    auto w = storm("/connect/goods/20", withdrawals);
    EXPECT_EQ(w[200], 64);
    EXPECT_EQ(account("usd"), 2000);
    EXPECT_EQ(account("gcount"), 1);
    EXPECT_EQ(account("(SELECT count(*) FROM withdrawals)"), 1);

    // 64 energy spends against 5 points: five succeed.
    std::vector<std::string> spends;
    for (int i = 0; i < 64; ++i)
        spends.push_back(Body(token, {{"RewardId", int32_t{1}}}));
    auto s = storm("/connect/gonext", spends);
    EXPECT_EQ(s[200], 5);
    EXPECT_EQ(s[409], 59);
    EXPECT_EQ(account("strength"), 0);

    // One advert-energy body sent 64 times: taken once.
    const std::string advert = Body(token, {{"Avth", int32_t{5}}});
    auto a = storm("/connect/strength/adv", std::vector<std::string>(64, advert));
    EXPECT_EQ(a[200], 1);
    EXPECT_EQ(a[409], 63);
    EXPECT_EQ(account("strength"), 2);
    EXPECT_EQ(account("ad_left"), 4);

    // One spend with a request id, retried 64 times at once: spent once, every retry answered.
    std::vector<std::string> retries;
    for (int i = 0; i < 64; ++i)
        retries.push_back(Body(token, {{"RewardId", int32_t{1}}, {"ReqId", std::string("retry-0123456789")}}));
    auto r = storm("/connect/gonext", retries);
    EXPECT_EQ(r[200], 64);
    EXPECT_EQ(account("strength"), 1);
    for (auto& server : servers)
        server->Stop();
}

INSTANTIATE_TEST_SUITE_P(Stores, Concurrency, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_F(ServerProcess, TlsTakesOnlyForwardSecretAeadSuitesAndAnOwnerOnlyKey)
{
    DevServer server(config);
    ASSERT_TRUE(server.Start());
    auto tls12 = [](const char* suites) {
        return [suites](SSL_CTX* c) {
            SSL_CTX_set_max_proto_version(c, TLS1_2_VERSION);
            SSL_CTX_set_cipher_list(c, suites);
        };
    };
    struct Case {
        const char* what;
        std::function<void(SSL_CTX*)> tune;
        bool accepted;
    };
    const Case cases[] = {
        {"TLS 1.3", {}, true},
        {"TLS 1.2 ECDHE AES-GCM", tls12("ECDHE-ECDSA-AES128-GCM-SHA256"), true},
        {"TLS 1.2 ECDHE ChaCha20-Poly1305", tls12("ECDHE-ECDSA-CHACHA20-POLY1305"), true},
        {"TLS 1.2 ECDHE AES-CBC", tls12("ECDHE-ECDSA-AES128-SHA256:ECDHE-ECDSA-AES256-SHA:ECDHE-ECDSA-AES128-SHA"), false},
        {"TLS 1.1", [](SSL_CTX* c) {
             SSL_CTX_set_min_proto_version(c, TLS1_1_VERSION);
             SSL_CTX_set_max_proto_version(c, TLS1_1_VERSION);
             SSL_CTX_set_cipher_list(c, "ALL:@SECLEVEL=0");
         }, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Client(config.port, config.CaFile(), "127.0.0.1", c.tune).Ok(), c.accepted) << c.what;
    server.Stop();

    // A private key others may read: the server refuses to start and says why.
    const fs::path keyFile = config.dir / "devserver" / "server.key";
    fs::permissions(keyFile, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    const std::string cmd = std::string(VOSSIK_SERVER_BIN) + " --config '" + config.ServerConf() + "' 2>&1";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    EXPECT_NE(::pclose(p), 0);
    EXPECT_NE(out.find("server.key may be read by others"), std::string::npos) << out;
}

TEST_F(ServerProcess, RefusedHandshakesAreLoggedWithoutFloodingAndSighupStartsANewLog)
{
    DevServer server(config);
    ASSERT_TRUE(server.Start());
    const fs::path log = config.dir / "devserver" / "server.log";
    for (int i = 0; i < 40; ++i) {
        Silent s(config.port);
        s.Send("GET / HTTP/1.1\r\n\r\n");  // plain HTTP on the TLS port
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    {
        Silent s(config.port);
        s.Send("not tls at all\r\n");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string first = ReadFile(log);
    const int lines = Count(first, "handshake refused");
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, 16);  // a few a second, not one per connection
    EXPECT_NE(first.find("more not logged"), std::string::npos) << first;

    // Rotation: the file is moved away, SIGHUP, and the next lines go to a new file of the name.
    fs::rename(log, config.dir / "devserver" / "server.log.1");
    server.Signal(SIGHUP);
    for (int i = 0; i < 500 && !fs::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testnet::RawPost(config.port, config.CaFile(), "/ctime", "").status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(ReadFile(log).find("POST /ctime 200"), std::string::npos);
    EXPECT_EQ(ReadFile(config.dir / "devserver" / "server.log.1").find("POST /ctime 200"), std::string::npos);
    server.Stop();
}

TEST_F(ServerProcess, SigtermAnswersTheRequestInFlightClosesIdleConnectionsAndExits)
{
    DevServer server(config);
    ASSERT_TRUE(server.Start());
    const std::string token = Register(config.port);
    Client idle(config.port, config.CaFile());
    Client busy(config.port, config.CaFile());
    ASSERT_TRUE(idle.Ok() && busy.Ok());
    // Half a request is on its way when the server is told to stop.
    const std::string request = Client::Post("/connect/gonext", Body(token, {{"RewardId", int32_t{1}}}));
    ASSERT_TRUE(busy.Write(request.substr(0, 40)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    server.Signal(SIGTERM);
    EXPECT_TRUE(idle.ClosedWithin(std::chrono::seconds(5)));
    ASSERT_TRUE(busy.Write(request.substr(40)));
    std::string body;
    EXPECT_EQ(busy.Read(&body), 200);
    EXPECT_EQ(json::parse(body)["Strength"], 4);
    EXPECT_EQ(server.Wait(), 0);
    // What it answered is stored.
    DevServer again(config);
    ASSERT_TRUE(again.Start());
    auto login = testnet::RawPost(config.port, config.CaFile(), "/connect/login", Body(token));
    ASSERT_EQ(login.status, 200);
    EXPECT_EQ(json::parse(login.body)["Strength"], 4);
}

TEST_F(ServerProcess, IdleAndSlowConnectionsCannotLockOutNewPlayers)
{
    {
        DevServer server(config, {"--max-connections", "16", "--max-connections-per-address", "1000",
                                  "--handshake-timeout-s", "60", "--idle-timeout-s", "60"});
        ASSERT_TRUE(server.Start());
        // Silent sockets fill every slot; a new connection takes the slot of the one waiting longest.
        std::vector<std::unique_ptr<Silent>> silent;
        for (int i = 0; i < 24; ++i)
            silent.push_back(std::make_unique<Silent>(config.port));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(testnet::RawPost(config.port, config.CaFile(), "/ctime", "").status, 200);
        // So does an idle keep-alive connection of a player who went quiet.
        Client quiet(config.port, config.CaFile());
        ASSERT_TRUE(quiet.Ok());
        for (int i = 0; i < 40; ++i)
            silent.push_back(std::make_unique<Silent>(config.port));
        EXPECT_TRUE(quiet.ClosedWithin(std::chrono::seconds(5)));
        server.Stop();
    }
    DevServer server(config, {"--max-connections-per-address", "4", "--request-timeout-s", "1"});
    ASSERT_TRUE(server.Start());
    // One address may hold only so many connections; past them it is refused, others are not.
    std::vector<std::unique_ptr<Silent>> silent;
    for (int i = 0; i < 4; ++i)
        silent.push_back(std::make_unique<Silent>(config.port, "127.0.0.3"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(Client(config.port, config.CaFile(), "127.0.0.3").Ok());
    Client other(config.port, config.CaFile(), "127.0.0.2");
    ASSERT_TRUE(other.Ok());
    // A request that is not complete within the request time is dropped.
    ASSERT_TRUE(other.Write("POST /ctime HTTP/1.1\r\nHost: 127"));
    EXPECT_TRUE(other.ClosedWithin(std::chrono::seconds(5)));
    server.Stop();
}

}  // namespace
