/*
 * Checks how HttpTask turns its fields into a request body, and how a request that cannot connect
 * comes to an end. The fixture writes a small configuration into a per-process directory and loads
 * it before the test body, which fixes the request key used to seal the bodies and to open them
 * again here. Send and completion are separate steps: Send returns first, and the callback comes
 * out of a later World step.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/World.h"
#include "game/net/HttpTask.h"
#include "game/net/HttpUtils.h"
#include "wire/Wire.h"

namespace fs = std::filesystem;

namespace {
// A configuration pointing at a loopback port where nothing listens.
struct HttpTaskTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("vossik-httptask-" + std::to_string(getpid()));
    engine::World world;
    void SetUp() override
    {
        fs::create_directories(dir);
        std::ofstream(dir / "ca.pem") << "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n";
        const auto conf = (dir / "client.conf").string();
        std::ofstream(conf) << "request_key = " << std::string(64, 'e')
                            << "\napi_host = https://127.0.0.1:1\ntime_host = https://127.0.0.1:1\nca_file = ca.pem\n"
                            << "connect_timeout_ms = 2000\ntotal_timeout_ms = 3000\n";
        ::chmod(conf.c_str(), 0600);
        // A fatal failure in SetUp makes googletest skip the test body, so no request is built
        // without a loaded key.
        ASSERT_TRUE(HttpUtils::LoadClientConfig(conf));
    }
    void TearDown() override { fs::remove_all(dir); }
};
}  // namespace

TEST_F(HttpTaskTest, BodiesAreTheFieldsInOrderSealedFreshEachTime)
{
    auto empty = HttpTask::Create("https://127.0.0.1:1/ctime", {}, true);
    empty->Send();
    EXPECT_EQ(empty->SentBody(), "");  // no fields: no body, enciphered or not

    std::vector<std::shared_ptr<HttpTask>> tasks;
    for (int i = 0; i < 2; ++i) {
        auto t = HttpTask::Create("https://127.0.0.1:1/connect/login");
        t->AddField("Token", std::string("tök"));
        t->AddField("Ts", int64_t{1'700'000'000'000});
        t->AddField("N1", int32_t{1});
        t->Send();
        tasks.push_back(t);
    }
    const std::string json = R"({"Token":"t\u00F6k","Ts":1700000000000,"N1":1})";
    EXPECT_NE(tasks[0]->SentBody(), tasks[1]->SentBody());
    for (const auto& t : tasks) {
        // The ö takes six characters once escaped, so the JSON is 46 bytes long and the decoded
        // body 74.
        EXPECT_EQ(ciphers::Base64Decode(t->SentBody())->size(), json.size() + 28);
        EXPECT_EQ(wire::OpenBody(t->SentBody(), HttpUtils::EncryptKeyBytes()), json);
    }
    auto plain = HttpTask::Create("https://127.0.0.1:1/x", {}, false);
    plain->AddField("a", "b");
    // A repeated name throws and leaves the first value in place, so the body below still holds
    // "b".
    EXPECT_THROW(plain->AddField("a", int32_t{2}), std::invalid_argument);
    plain->AddField("c", nullptr);
    plain->Send();
    EXPECT_EQ(plain->SentBody(), R"({"a":"b","c":null})");
}

TEST_F(HttpTaskTest, AFailedExchangeStillCallsBackOnceOnTheMainThread)
{
    int calls = 0;
    int64_t status = -1;
    std::string error;
    auto t = HttpTask::Create("https://127.0.0.1:1/connect/login", [&](HttpTask& task) {
        ++calls;
        status = task.StatusCode();
        error = task.Error();
    });
    t->Send();
    EXPECT_EQ(calls, 0);  // never inside Send
    // At most 600 turns of 5 ms, about three seconds, in line with total_timeout_ms; the loop ends
    // at the first callback.
    for (int i = 0; i < 600 && calls == 0; ++i) {
        world.Step();
        usleep(5000);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(t->Done());
    // Further frames would expose a second delivery.
    world.StepFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(HttpClient::Instance().InFlight(), 0u);
}
