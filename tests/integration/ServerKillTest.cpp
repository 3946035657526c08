// The development server killed at random moments under a stream of value-changing requests:
// every request it acknowledged is in its database when it comes back, and nothing it never
// received is. Real server process, real TLS, real database.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "DevServer.h"
#include "QueryDb.h"
#include "wire/Wire.h"

using testnet::DevConfig;
using testnet::DevServer;

namespace {
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

TEST(ServerKill, NoAcknowledgedWriteIsLostAcrossKills)
{
    DevConfig config{"ServerKill"};
    DevServer server{config};
    ASSERT_TRUE(server.Start());
    const ciphers::Bytes key = *wire::ParseRequestKey(config.RequestKeyHex());
    auto post = [&](const std::string& path, const nlohmann::json& body) {
        return testnet::RawPost(config.port, config.CaFile(), path, wire::SealBody(body.dump(), key));
    };
    const auto reg = post("/connect/register", {{"Ts", NowMs()}, {"N1", 0}, {"Cc", "US"}, {"Ver", "1.0"}});
    ASSERT_EQ(reg.status, 200) << reg.body;
    const std::string full = nlohmann::json::parse(reg.body).at("Token").get<std::string>();
    const std::string token = full.substr(full.find('.') + 1);

    const auto first = post("/connect/adi", {{"Ts", NowMs()}, {"Token", token}, {"Ver", "1.0"}});
    ASSERT_EQ(first.status, 200) << first.body << server.Log();
    // Each advert shown is counted by the server: one row, one number that only grows.
    std::mt19937 rng(5);
    int64_t acknowledged = 0, sent = 0;
    for (int kill = 0; kill < 30; ++kill) {
        if (kill > 0) {
            ASSERT_TRUE(server.Start()) << "after kill " << kill;
        }
        std::atomic<bool> stop{false};
        std::thread client([&] {
            while (!stop) {
                ++sent;
                if (post("/connect/adi", {{"Ts", NowMs()}, {"Token", token}, {"Ver", "1.0"}}).status == 200)
                    ++acknowledged;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + rng() % 250));
        server.Kill();
        stop = true;
        client.join();
    }
    ASSERT_TRUE(server.Start());
    server.Stop();
    const int64_t counted = testnet::QueryInt(config.Db(), "SELECT interstitials FROM accounts");
    EXPECT_GE(counted, acknowledged);
    EXPECT_LE(counted, sent);
    EXPECT_GT(acknowledged, 30);  // the stream did reach the server between kills
    RecordProperty("acknowledged", std::to_string(acknowledged));
    RecordProperty("counted", std::to_string(counted));
}
