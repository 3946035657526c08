// The game's server client (NetManager, HttpTask, UserInfo) in a headless world against the real
// vossik-server on loopback, with a throwaway authority and certificate.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "DevServer.h"
#include "QueryDb.h"
#include "LossyProxy.h"
#include "OnlineWorld.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/localisation/LanguageData.h"
#include "game/net/HttpTask.h"
#include "game/net/HttpInfo.h"
#include "game/net/HttpUtils.h"
#include "game/net/NetManager.h"
#include "game/net/UserInfo.h"
#include "wire/Wire.h"
#include "game/platform/AdController.h"
#include "game/platform/CrossAndroid.h"
#include "game/platform/PlatformController.h"
#include "host/DesktopHost.h"
#include "game/core/ConfirmUIData.h"
#include "game/ui/UIManager.h"

using json = nlohmann::json;
using testnet::DevConfig;
using testnet::DevServer;
using testnet::QueryInt;

namespace {

// One run of the game: a world with its own store, the client configuration, and the record of
// every request that went out (deciphered, so tests can read the fields).
struct Game {
    engine::World world;
    engine::KeyValueStore store;
    struct Sent {
        std::string url;
        std::string body;  // the plain JSON text
    };
    std::vector<Sent> sent;
    host::DesktopHost* desktop = nullptr;

    Game(const DevConfig& config, const std::string& clientConf = {})
        : store((config.dir / "store.sqlite").string())
    {
        world.SetStore(&store);
        bool configRead = false;
        desktop = &testnet::PrepareOnlineWorld(world, config, configRead, clientConf);
        EXPECT_TRUE(configRead);
        HttpClient::Observer = [this](const HttpTask& t) {
            std::string plain;
            if (!t.SentBody().empty())
                plain = wire::OpenBody(t.SentBody(), HttpUtils::EncryptKeyBytes()).value_or("<sealed otherwise>");
            sent.push_back({t.url, plain});
        };
    }
    ~Game() { HttpClient::Observer = nullptr; }

    // Steps frames on real time until done() holds or the time is up.
    bool StepUntil(const std::function<bool()>& done, double seconds = 10.0)
    {
        using clock = std::chrono::steady_clock;
        const auto end = clock::now() + std::chrono::duration<double>(seconds);
        auto last = clock::now();
        while (!done()) {
            if (clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const auto now = clock::now();
            world.Step(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        return true;
    }
    void StepFor(double seconds)
    {
        StepUntil([] { return false; }, seconds);
    }

    NetManager& net() { return NetManager::Instance(); }

    testnet::StepUntilFn Until()
    {
        return [this](const std::function<bool()>& done) { return StepUntil(done); };
    }
    bool SyncTime() { return testnet::SyncTime(Until()); }
    bool SyncTimeAndLogin() { return testnet::SyncTimeAndLogin(Until()); }
    bool RegisterAndLogin() { return testnet::RegisterAndLogin(Until()); }
    // Runs an operation with success/error callbacks until one of them ran.
    bool Run(const std::function<void(NetManager::Action, NetManager::Action)>& op, double seconds = 10.0)
    {
        int ok = 0, failed = 0;
        op([&] { ++ok; }, [&] { ++failed; });
        EXPECT_TRUE(StepUntil([&] { return ok + failed > 0; }, seconds)) << "no answer";
        return ok == 1 && failed == 0;
    }
    const Sent* LastTo(const std::string& suffix) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->url.size() >= suffix.size() && it->url.compare(it->url.size() - suffix.size(), suffix.size(), suffix) == 0)
                return &*it;
        return nullptr;
    }
    int CountTo(const std::string& suffix) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += s.url.size() >= suffix.size() &&
                 s.url.compare(s.url.size() - suffix.size(), suffix.size(), suffix) == 0;
        return n;
    }
};

std::vector<std::string> Keys(const std::string& jsonText)
{
    std::vector<std::string> keys;
    const auto j = nlohmann::ordered_json::parse(jsonText);
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

struct NetIntegration : ::testing::Test {
    DevConfig config{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    DevServer server{config};
    void SetUp() override { ASSERT_TRUE(server.Start()) << "vossik-server did not start"; }
};

const std::vector<std::string> kCommon = {"Token", "Ts", "Ver"};
std::vector<std::string> With(std::vector<std::string> more)
{
    std::vector<std::string> k = kCommon;
    k.insert(k.end(), more.begin(), more.end());
    return k;
}

}  // namespace

TEST_F(NetIntegration, FirstStartRegistersThenLogsInAndALaterStartLogsInWithTheStoredToken)
{
    std::string userId, token;
    {
        Game g(config);
        EXPECT_TRUE(UserInfo::NewPlayer());
        ASSERT_TRUE(g.SyncTime());
        EXPECT_NEAR(static_cast<double>(UserInfo::Ts()), static_cast<double>(engine::SystemUtcNowMs()), 5000.0);
        ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().Regist(s, e); }));
        EXPECT_FALSE(UserInfo::NewPlayer());
        userId = UserInfo::UserId();
        token = UserInfo::UserToken();
        EXPECT_EQ(token.size(), 64u);
        EXPECT_EQ(g.store.GetString("PlayerInfoToken"), token);
        ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().Login(s, e); }));

        const auto* reg = g.LastTo("/connect/register");
        ASSERT_TRUE(reg);
        EXPECT_EQ(Keys(reg->body), (std::vector<std::string>{"N1", "Ts", "Cc", "Ver"}));  // no token yet
        EXPECT_EQ(json::parse(reg->body)["N1"], 1);
        const auto* login = g.LastTo("/connect/login");
        ASSERT_TRUE(login);
        EXPECT_EQ(Keys(login->body), kCommon);
        EXPECT_EQ(json::parse(login->body)["Token"], token);

        EXPECT_EQ(UserInfo::CurLevel, 1);
        EXPECT_EQ(UserInfo::Usd, 1950);
        EXPECT_EQ(UserInfo::Strength, 5);
        EXPECT_EQ(UserInfo::MaxStrength, 5);
        EXPECT_EQ(UserInfo::RecoverStrengthMilliseconds, 600000);
        EXPECT_EQ(UserInfo::DailyADStrength, 5);
        EXPECT_EQ(UserInfo::AdvStrength, 2);
        EXPECT_EQ(UserInfo::LoginDay, 1);
        EXPECT_EQ(UserInfo::TotalDay, 1);
        EXPECT_EQ(UserInfo::passRewardInfo.This, 1);
        EXPECT_EQ(UserInfo::passRewardInfo.Next, 2);
        ASSERT_TRUE(UserInfo::wheelRewardInfo);
        EXPECT_EQ(UserInfo::wheelRewardInfo->This, 10);
        EXPECT_NEAR(static_cast<double>(UserInfo::CurTime()), static_cast<double>(engine::SystemUtcNowMs()), 5000.0);
        EXPECT_EQ(g.desktop->UserIdentifier(), userId);
    }
    Game later(config);
    EXPECT_FALSE(UserInfo::NewPlayer());
    ASSERT_TRUE(later.SyncTimeAndLogin());
    EXPECT_EQ(later.CountTo("/connect/register"), 0);
    EXPECT_EQ(UserInfo::UserId(), userId);
    EXPECT_EQ(UserInfo::CurLevel, 1);
    EXPECT_EQ(UserInfo::Strength, 5);
    EXPECT_EQ(QueryInt(config.Db(), "SELECT count(*) FROM accounts"), 1);
    // The token is kept only as its hash.
    EXPECT_EQ(QueryInt(config.Db(), "SELECT count(*) FROM accounts WHERE token_hash = '" + token + "'"), 0);
    EXPECT_EQ(server.Log().find(token), std::string::npos);
}

TEST_F(NetIntegration, PlayingChangesTheServerAndTheAccountRecordAlike)
{
    Game g(config);
    ASSERT_TRUE(g.RegisterAndLogin());
    int money = 0, lottery = 0;
    const auto moneySub = Messenger::AddListener(MsgDefine::MoneyUpdate, engine::Delegate::Keyed(&money, [&] { ++money; }));
    const auto lotterySub =
        Messenger::AddListener(MsgDefine::OnLotteryRed, engine::Delegate::Keyed(&lottery, [&] { ++lottery; }));

    // Spend energy behind the wait view.
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().CostStrength(s, e); }));
    EXPECT_EQ(UserInfo::Strength, 4);
    EXPECT_GT(UserInfo::LeftRecoverStrengthMilliseconds, 590000);
    EXPECT_EQ(g.net().Screens().waitOpened, 1);
    EXPECT_EQ(g.net().Screens().waitClosed, 1);
    EXPECT_EQ(Keys(g.LastTo("/connect/gonext")->body), With({"RewardId", "ReqId"}));

    // Level 1 pays coins, level 2 cash (the amount alone is added).
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().PassMission(s, e, 1); }));
    EXPECT_EQ(UserInfo::Coins, 20);
    EXPECT_EQ(UserInfo::CurLevel, 2);
    EXPECT_EQ(UserInfo::passRewardInfo.This, 2);
    EXPECT_EQ(UserInfo::passRewardInfo.Type, 2);
    EXPECT_EQ(Keys(g.LastTo("/connect/reward")->body), With({"RewardId", "Mutiple", "ReqId"}));
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().PassMission(s, e, 2); }));
    EXPECT_EQ(UserInfo::Usd, 2050);
    EXPECT_EQ(UserInfo::CurLevel, 3);
    // Another level than the record's: the level still advances, nothing is added here.
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().PassMission(s, e, 9); }));
    EXPECT_EQ(UserInfo::CurLevel, 4);
    EXPECT_EQ(UserInfo::Coins, 20);
    EXPECT_EQ(UserInfo::Usd, 2050);
    EXPECT_EQ(UserInfo::passRewardInfo.This, 4);

    // The wheel: the claimed prize is added (cents, or energy in the answer's "Strength"), the
    // next record replaces it.
    ASSERT_TRUE(UserInfo::wheelRewardInfo);
    const UserInfo::WheelRewardInfo claimed = *UserInfo::wheelRewardInfo;
    const int32_t beforeSpin = UserInfo::Strength;
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().ClaimWheelReward(s, e); }));
    EXPECT_EQ(UserInfo::Usd, 2050 + (claimed.Type == 2 ? claimed.Amount : 0));
    EXPECT_EQ(UserInfo::Strength, beforeSpin + (claimed.Type == 2 ? 0 : claimed.Amount));
    ASSERT_TRUE(UserInfo::wheelRewardInfo);
    EXPECT_EQ(UserInfo::wheelRewardInfo->This, 9);
    EXPECT_NE(UserInfo::wheelRewardInfo->Id, claimed.Id);
    EXPECT_EQ(lottery, 1);
    EXPECT_EQ(Keys(g.LastTo("/connect/spin")->body), With({"RewardId", "ReqId"}));

    // Advert energy.
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().WatchVideoAddStrength(s, e); }));
    EXPECT_EQ(UserInfo::DailyADStrength, 4);
    EXPECT_EQ(UserInfo::Strength, 6 + (claimed.Type == 2 ? 0 : claimed.Amount));
    EXPECT_EQ(json::parse(g.LastTo("/connect/strength/adv")->body)["Avth"], 5);

    // A withdrawal without an account company: seven fields.
    const int32_t usd = UserInfo::Usd;
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().WithDraw(s, e, "acct-9", "p@example.org", "Pat"); }));
    EXPECT_EQ(UserInfo::Usd, usd - 2000);
    EXPECT_EQ(UserInfo::GCount, 1);
    EXPECT_EQ(money, 1);
    EXPECT_EQ(Keys(g.LastTo("/connect/goods/20")->body),
              With({"GCount", "Account", "AccountName", "Email"}));
    EXPECT_EQ(g.net().LastOperation(), "WatchVideoAddStrength");  // a withdrawal leaves the record alone

    // An interstitial shown through the host and closed: the server hears of it.
    AdController::ShowInterstitialAd("_ClosePauseUI");
    ASSERT_TRUE(AdController::IsInterstitialAdPlaying());
    ASSERT_TRUE(g.StepUntil([&] { return g.desktop->PressClose(); }));
    ASSERT_TRUE(g.StepUntil([&] { return !AdController::IsInterstitialAdPlaying(); }));
    g.net().QueryStrength();
    ASSERT_TRUE(g.StepUntil([&] { return QueryInt(config.Db(), "SELECT interstitials FROM accounts") == 1; }));

    // The server holds what the client shows.
    const int32_t level = UserInfo::CurLevel, strength = UserInfo::Strength, cash = UserInfo::Usd;
    const auto wheel = UserInfo::wheelRewardInfo;
    UserInfo::Reset();
    ASSERT_TRUE(g.SyncTimeAndLogin());
    EXPECT_EQ(UserInfo::CurLevel, level);
    EXPECT_EQ(UserInfo::Strength, strength);
    EXPECT_EQ(UserInfo::Usd, cash);
    EXPECT_EQ(UserInfo::GCount, 1);
    EXPECT_EQ(UserInfo::DailyADStrength, 4);
    EXPECT_EQ(UserInfo::wheelRewardInfo, wheel);
    EXPECT_EQ(QueryInt(config.Db(), "SELECT count(*) FROM withdrawals WHERE status = 'pending' AND amount = 2000"), 1);
}

TEST_F(NetIntegration, WithTheServerDownRetriesWaitBehindTheWaitViewAndSucceedOnceItIsBack)
{
    Game g(config);
    ASSERT_TRUE(g.RegisterAndLogin());

    // Login fails: the network-failure dialog, whose button retries.
    server.Kill();
    int logins = 0, loginErrors = 0;
    g.net().Login([&] { ++logins; }, [&] { ++loginErrors; });
    ASSERT_TRUE(g.StepUntil([&] { return g.net().Screens().dialogs == 1; }));
    const ConfirmUIData data = g.net().Screens().lastDialog;
    EXPECT_FALSE(data.Success);
    EXPECT_EQ(data.BigTip, LanguageData::GetLocalization("网络连接失败提示"));
    ASSERT_TRUE(data.callBack);
    EXPECT_EQ(loginErrors, 0);
    ASSERT_TRUE(server.Start());
    data.callBack();
    ASSERT_TRUE(g.StepUntil([&] { return logins == 1; }));

    // The energy spend keeps retrying every 2 s behind the wait view until the server is back.
    server.Kill();
    int spent = 0;
    g.net().CostStrength([&] { ++spent; }, {});
    g.StepFor(4.5);
    EXPECT_EQ(spent, 0);
    EXPECT_GE(g.CountTo("/connect/gonext"), 3);
    EXPECT_EQ(g.net().Screens().waitClosed, 0);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(g.StepUntil([&] { return spent == 1; }));
    EXPECT_EQ(g.net().Screens().waitClosed, 1);
    EXPECT_EQ(UserInfo::Strength, 4);
    g.StepFor(2.5);  // no retry is left over
    EXPECT_EQ(spent, 1);
    UserInfo::Reset();
    ASSERT_TRUE(g.SyncTimeAndLogin());
    EXPECT_EQ(UserInfo::Strength, 4);  // spent once
}

TEST_F(NetIntegration, ARetryRepeatsItsOwnCallNeverTheOneStartedAfterIt)
{
    Game g(config);
    ASSERT_TRUE(g.RegisterAndLogin());
    server.Kill();
    int spent = 0, watched = 0;
    g.net().CostStrength([&] { ++spent; }, {});
    g.net().QueryStrength();  // started right after: the record names it, its retry does not
    EXPECT_EQ(g.net().LastOperation(), "QueryStrength");
    EXPECT_EQ(g.net().LastArgumentCount(), 0);
    g.StepFor(3.0);
    EXPECT_GE(g.CountTo("/connect/gonext"), 2);
    EXPECT_EQ(g.CountTo("/connect/strength"), 1);
    // An advert's energy asked for while the spend still waits: each retries itself.
    g.net().WatchVideoAddStrength([&] { ++watched; }, {});
    g.StepFor(0.5);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(g.StepUntil([&] { return spent == 1 && watched == 1; }));
    g.StepFor(2.5);  // no retry is left over
    EXPECT_EQ(g.net().PendingRetries(), 0);
    EXPECT_EQ(spent, 1);
    EXPECT_EQ(watched, 1);
    // Every retry of a call carried its id; the two calls had different ones.
    std::set<std::string> spendIds, advertIds;
    for (const auto& s : g.sent) {
        if (s.url.find("/connect/gonext") != std::string::npos)
            spendIds.insert(json::parse(s.body)["ReqId"].get<std::string>());
        if (s.url.find("/connect/strength/adv") != std::string::npos)
            advertIds.insert(json::parse(s.body)["ReqId"].get<std::string>());
    }
    EXPECT_EQ(spendIds.size(), 1u);
    EXPECT_EQ(advertIds.size(), 1u);
    EXPECT_NE(*spendIds.begin(), *advertIds.begin());
    UserInfo::Reset();
    ASSERT_TRUE(g.SyncTimeAndLogin());
    EXPECT_EQ(UserInfo::Strength, 5 - 1 + 2);
    EXPECT_EQ(UserInfo::DailyADStrength, 4);
}

// The game through a proxy that loses the answer of a request the server applied.
struct LostAnswers : NetIntegration {
    std::unique_ptr<testnet::LossyProxy> proxy;
    std::string conf;
    void SetUp() override
    {
        NetIntegration::SetUp();
        proxy = std::make_unique<testnet::LossyProxy>(config.port);
        conf = (config.dir / "proxied.conf").string();
        std::ofstream out(conf);
        out << "request_key = " << config.RequestKeyHex() << "\napi_host = https://127.0.0.1:" << proxy->Port()
            << "\ntime_host = https://127.0.0.1:" << config.port << "\nca_file = " << config.CaFile() << "\n";
        out.close();
        std::filesystem::permissions(conf, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
    }
    int64_t Query(const std::string& column) { return QueryInt(config.Db(), "SELECT " + column + " FROM accounts"); }
};

TEST_F(LostAnswers, AnOperationWhoseAnswerWasLostIsAppliedOnceAndSucceedsOnItsRetry)
{
    Game g(config, conf);
    ASSERT_TRUE(g.RegisterAndLogin());
    int ok = 0, failed = 0;
    auto s = [&] { ++ok; };
    auto e = [&] { ++failed; };

    // The energy spend: one point for one start.
    proxy->LoseAnswers(1);
    g.net().CostStrength(s, e);
    ASSERT_TRUE(g.StepUntil([&] { return ok == 1; }, 15));
    EXPECT_EQ(proxy->Lost(), 1);
    EXPECT_EQ(UserInfo::Strength, 4);
    EXPECT_EQ(Query("strength"), 4);

    // The level reward: the level and the cash count once.
    proxy->LoseAnswers(1);
    g.net().PassMission(s, e, 1);
    ASSERT_TRUE(g.StepUntil([&] { return ok == 2; }, 15));
    g.net().PassMission(s, e, 2);  // level 2 pays 100 cents
    ASSERT_TRUE(g.StepUntil([&] { return ok == 3; }, 15));
    proxy->LoseAnswers(1);
    EXPECT_EQ(Query("level"), 3);
    EXPECT_EQ(UserInfo::CurLevel, 3);
    EXPECT_EQ(UserInfo::Usd, 2050);
    EXPECT_EQ(Query("usd"), 2050);

    // The wheel prize: cents or energy, whichever slot was drawn.
    ASSERT_TRUE(UserInfo::wheelRewardInfo);
    const auto claimed = *UserInfo::wheelRewardInfo;
    const int32_t cash = claimed.Type == 2 ? claimed.Amount : 0, energy = claimed.Type == 2 ? 0 : claimed.Amount;
    g.net().ClaimWheelReward(s, e);
    ASSERT_TRUE(g.StepUntil([&] { return ok == 4; }, 15));
    EXPECT_EQ(proxy->Lost(), 3);
    EXPECT_EQ(UserInfo::Usd, 2050 + cash);
    EXPECT_EQ(Query("usd"), 2050 + cash);
    EXPECT_EQ(UserInfo::Strength, 4 + energy);
    EXPECT_EQ(Query("strength"), 4 + energy);
    EXPECT_EQ(Query("spin_left"), 9);
    ASSERT_TRUE(UserInfo::wheelRewardInfo);
    EXPECT_EQ(UserInfo::wheelRewardInfo->This, 9);

    EXPECT_EQ(failed, 0);
    EXPECT_EQ(g.net().Resyncs(), 0);
    EXPECT_EQ(g.net().Screens().waitOpened, g.net().Screens().waitClosed);
    EXPECT_TRUE(server.LogHas("(repeated request)"));
}

TEST_F(LostAnswers, ARefusalIsNotRetriedTheAccountIsTakenFromALogin)
{
    Game g(config, conf);
    ASSERT_TRUE(g.RegisterAndLogin());
    // A stale level record (as after a report the server took without keeping its answer): the
    // server refuses it; the game logs in again instead of retrying behind the wait view.
    UserInfo::passRewardInfo.Id = 77;
    const int logins = g.CountTo("/connect/login");
    int ok = 0, failed = 0;
    g.net().PassMission([&] { ++ok; }, [&] { ++failed; }, 1);
    ASSERT_TRUE(g.StepUntil([&] { return ok + failed > 0; }));
    g.StepFor(2.5);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(g.CountTo("/connect/reward"), 1);
    EXPECT_EQ(g.CountTo("/connect/login"), logins + 1);
    EXPECT_EQ(g.net().Resyncs(), 1);
    EXPECT_EQ(g.net().Screens().waitOpened, g.net().Screens().waitClosed);
    EXPECT_EQ(UserInfo::passRewardInfo.Id, 1);  // the server's record again
    EXPECT_EQ(UserInfo::CurLevel, 1);

    // A refusal after the server did apply it (its kept answer gone): the login shows the level
    // passed, so the call ends as a success.
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().PassMission(s, e, 1); }));
    UserInfo::passRewardInfo = {1, 1, 1, 20, 1, false, 2};
    UserInfo::CurLevel = 1;
    ok = failed = 0;
    g.net().PassMission([&] { ++ok; }, [&] { ++failed; }, 1);
    ASSERT_TRUE(g.StepUntil([&] { return ok + failed > 0; }));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(UserInfo::CurLevel, 2);
    EXPECT_EQ(Query("level"), 2);
}

TEST_F(NetIntegration, EdgeCasesOfTheClockAndTheWithdrawalFields)
{
    Game g(config);
    ASSERT_TRUE(g.RegisterAndLogin());
    // Before any server time a request carries "Ts" 0, which the server refuses.
    UserInfo::Reset();
    EXPECT_EQ(UserInfo::Ts(), 0);
    int ok = 0;
    g.net().Login([&] { ++ok; }, {});
    ASSERT_TRUE(g.StepUntil([&] { return g.net().Screens().dialogs == 1; }));
    EXPECT_EQ(json::parse(g.LastTo("/connect/login")->body)["Ts"], 0);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(server.LogHas("/connect/login 400"));

    // With an account company the withdrawal has eight fields, "AccountCom" last; 1950 cents is
    // not enough, so it fails: the error callback runs and nothing is retried.
    ASSERT_TRUE(g.SyncTimeAndLogin());
    EXPECT_FALSE(g.Run([&](auto s, auto e) { g.net().WithDraw(s, e, "acct", "m@example.org", "Mo", "Bank"); }));
    EXPECT_EQ(Keys(g.LastTo("/connect/goods/20")->body),
              With({"GCount", "Account", "AccountName", "Email", "AccountCom"}));
    g.StepFor(2.5);
    EXPECT_EQ(g.CountTo("/connect/goods/20"), 1);
    EXPECT_EQ(UserInfo::Usd, 1950);
}

TEST_F(NetIntegration, TheServerRefusesWhatTheGameWouldNeverSendAndNothingChanges)
{
    Game g(config);
    ASSERT_TRUE(g.RegisterAndLogin());
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().CostStrength(s, e); }));
    const std::string before = "SELECT strength * 1000000 + level * 1000 + usd FROM accounts";
    const int64_t state = QueryInt(config.Db(), before);

    // The spend just made, sealed again with its request id: answered again, nothing changes.
    const auto key = HttpUtils::EncryptKeyBytes();
    const std::string spendJson = g.LastTo("/connect/gonext")->body;
    EXPECT_EQ(testnet::RawPost(config.port, config.CaFile(), "/connect/gonext", wire::SealBody(spendJson, key)).status,
              200);
    EXPECT_EQ(QueryInt(config.Db(), before), state);
    // Without a request id (the field is optional) it is a new spend; the same body again is a
    // replay, refused on any path.
    json noId = json::parse(spendJson);
    noId.erase("ReqId");
    const std::string replay = wire::SealBody(noId.dump(), key, ciphers::Bytes(12, 0x5a));
    EXPECT_EQ(testnet::RawPost(config.port, config.CaFile(), "/connect/gonext", replay).status, 200);
    for (const char* path : {"/connect/gonext", "/connect/login", "/connect/adi"})
        EXPECT_EQ(testnet::RawPost(config.port, config.CaFile(), path, replay).status, 409) << path;
    const int64_t afterOne = QueryInt(config.Db(), before);
    EXPECT_EQ(afterOne, state - 1000000);
    EXPECT_EQ(QueryInt(config.Db(), "SELECT interstitials FROM accounts"), 0);

    // A tampered multiplier, a foreign token, garbage and oversized bodies.
    json pass = json::parse(spendJson);
    pass["RewardId"] = UserInfo::passRewardInfo.Id;
    pass["Mutiple"] = 10;
    json foreign = json::parse(spendJson);
    foreign["Token"] = std::string(64, 'b');
    const std::pair<std::string, std::string> refused[] = {
        {"/connect/reward", wire::SealBody(pass.dump(), key)},
        {"/connect/gonext", wire::SealBody(foreign.dump(), key)},
        {"/connect/gonext", "not even base64"},
        {"/connect/gonext", spendJson},
    };
    for (const auto& [path, body] : refused) {
        const int status = testnet::RawPost(config.port, config.CaFile(), path, body).status;
        EXPECT_GE(status, 400) << path;
        EXPECT_LT(status, 500) << path;
    }
    // An oversized body is refused as soon as its length is known; the connection is closed
    // while the client may still be writing, so it may see the answer or only the reset.
    const int big = testnet::RawPost(config.port, config.CaFile(), "/connect/login", std::string(64 * 1024, 'A')).status;
    EXPECT_TRUE(big == 413 || big == 0) << big;
    EXPECT_TRUE(server.LogHas("/connect/login 413")) << server.Log();
    EXPECT_EQ(QueryInt(config.Db(), before), afterOne);

    // A game whose request key is not the server's: refused, nothing changes.
    auto otherKey = config.dir / "otherkey.conf";
    {
        std::ofstream out(otherKey);
        out << "request_key = " << std::string(64, 'c') << "\napi_host = https://127.0.0.1:" << config.port
            << "\ntime_host = https://127.0.0.1:" << config.port << "\nca_file = " << config.CaFile() << "\n";
    }
    std::filesystem::permissions(otherKey, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    ASSERT_TRUE(HttpUtils::LoadClientConfig(otherKey.string()));
    int spent = 0;
    g.net().CostStrength([&] { ++spent; }, {});
    g.StepFor(2.5);
    EXPECT_EQ(spent, 0);
    EXPECT_EQ(QueryInt(config.Db(), before), afterOne);
    EXPECT_TRUE(server.LogHas("(does not decipher)"));
}

TEST_F(NetIntegration, TheGameTrustsOnlyTheConfiguredAuthority)
{
    DevConfig other("other-authority");
    // The server's certificate does not chain to this authority: no answer at all.
    auto conf = config.dir / "wrongca.conf";
    {
        std::ofstream out(conf);
        out << "request_key = " << config.RequestKeyHex() << "\napi_host = https://127.0.0.1:" << config.port
            << "\ntime_host = https://127.0.0.1:" << config.port << "\nca_file = " << other.CaFile() << "\n";
    }
    std::filesystem::permissions(conf, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    Game g(config, conf.string());
    int64_t status = -1;
    std::string error;
    int failed = 0;
    g.net().GetUnixTime(
        [&](HttpTask& t) {
            status = t.StatusCode();
            error = t.Error();
        },
        [&] { ++failed; });
    ASSERT_TRUE(g.StepUntil([&] { return failed == 1; }));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(UserInfo::Ts(), 0);
}

TEST(NetAnswers, AnswersTheClientCannotReadAreFailuresOfTheirCallNeverCrashes)
{
    DevConfig config("canned");
    testnet::CannedServer canned(config);
    auto conf = config.dir / "canned.conf";
    {
        std::ofstream out(conf);
        out << "request_key = " << config.RequestKeyHex() << "\napi_host = https://127.0.0.1:" << canned.Port()
            << "\ntime_host = https://127.0.0.1:" << canned.Port() << "\nca_file = " << config.CaFile() << "\n";
    }
    std::filesystem::permissions(conf, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    Game g(config, conf.string());
    g.store.SetString("PlayerInfoToken", std::string(64, 'd'));

    // The server time must be decimal seconds.
    canned.Answer("/ctime", {"soon"});
    int timeErrors = 0;
    g.net().GetUnixTime({}, [&] { ++timeErrors; });
    ASSERT_TRUE(g.StepUntil([&] { return timeErrors == 1; }));
    EXPECT_EQ(UserInfo::Ts(), 0);
    canned.Answer("/ctime", {"1700000000"});

    // A register answer whose token cannot be split: the error, then the failure dialog.
    canned.Answer("/connect/register", {R"({"Level":1,"Token":"no-dot-here"})"});
    EXPECT_FALSE(g.Run([&](auto s, auto e) { g.net().Regist(s, e); }));
    EXPECT_EQ(g.store.GetString("PlayerInfoToken"), std::string(64, 'd'));
    ASSERT_TRUE(g.StepUntil([&] { return g.net().Screens().dialogs == 1; }));

    // Login answers that are not a login record.
    canned.Answer("/connect/login", {"<html>busy</html>", R"({"Level":"seven"})",
                                     R"({"Level":3,"Strength":2,"Strength_":5,"SpinRwd":null,"NowTime":"2026-12-23 10:00:00"})"});
    int logins = 0;
    g.net().Login([&] { ++logins; }, {});
    ASSERT_TRUE(g.StepUntil([&] { return g.net().Screens().dialogs == 2; }));
    g.net().Screens().lastDialog.callBack();
    ASSERT_TRUE(g.StepUntil([&] { return g.net().Screens().dialogs == 3; }));
    EXPECT_EQ(UserInfo::CurLevel, 0);
    g.net().Screens().lastDialog.callBack();
    ASSERT_TRUE(g.StepUntil([&] { return logins == 1; }));
    EXPECT_EQ(UserInfo::CurLevel, 3);
    EXPECT_FALSE(UserInfo::wheelRewardInfo);
    EXPECT_EQ(UserInfo::CurTime(), *HttpInfo::ParseDateTime("2026-12-23 10:00:00"));

    // An energy answer with a text, then one out of 32 bits, then a good one: two retries.
    canned.Answer("/connect/gonext", {R"({"Strength":"1","Milliseconds":5})", R"({"Strength":1,"Milliseconds":4294967296})",
                                      R"({"Strength":1,"Milliseconds":5})"});
    int spent = 0;
    g.net().CostStrength([&] { ++spent; }, {});
    ASSERT_TRUE(g.StepUntil([&] { return spent == 1; }, 8));
    EXPECT_EQ(canned.Requests("/connect/gonext"), 3);
    EXPECT_EQ(UserInfo::Strength, 1);

    // A level answer whose "Rwd" is not a record changes nothing until a good one comes.
    canned.Answer("/connect/reward", {R"({"Rwd":5})", R"({"Rwd":{"Id":4,"This":4,"Type":2,"Amount":30,"Multiple":1,"Next":4}})"});
    int passed = 0;
    g.net().PassMission([&] { ++passed; }, {}, 3);
    g.StepFor(1.0);
    EXPECT_EQ(UserInfo::CurLevel, 3);
    ASSERT_TRUE(g.StepUntil([&] { return passed == 1; }, 5));
    EXPECT_EQ(UserInfo::CurLevel, 4);
    EXPECT_EQ(UserInfo::passRewardInfo.Amount, 30);

    // A wheel answer with "Rwd" null leaves no wheel record; one without "Rwd" is a failure.
    UserInfo::wheelRewardInfo = UserInfo::WheelRewardInfo{7, 1, 25, 2, 1, 3};
    canned.Answer("/connect/spin", {R"({"Strength":1,"Milliseconds":0,"Rwd":null})"});
    const int32_t usd = UserInfo::Usd;
    ASSERT_TRUE(g.Run([&](auto s, auto e) { g.net().ClaimWheelReward(s, e); }));
    EXPECT_EQ(UserInfo::Usd, usd + 25);
    EXPECT_FALSE(UserInfo::wheelRewardInfo);

    // A withdrawal answer with a fraction: the error callback, no retry, nothing changed.
    canned.Answer("/connect/goods/20", {R"({"Usd":1.5,"GCount":1})"});
    EXPECT_FALSE(g.Run([&](auto s, auto e) { g.net().WithDraw(s, e, "a", "e", "n"); }));
    EXPECT_EQ(UserInfo::Usd, usd + 25);
    EXPECT_EQ(UserInfo::GCount, 0);
}
