// The server's rules against both real stores (SQLite and PostgreSQL), without HTTP: every refusal
// leaves the account as it was, rewards and prizes come from the server's records, withdrawals
// happen once, a body is taken once on any path, and a retried request is answered again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "PgTest.h"
#include "Service.h"
#include "Store.h"
#include "StoreWorker.h"
#include "wire/Wire.h"

using namespace server;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The parameter names the store: "sqlite" or "postgresql".
struct ServiceTest : ::testing::TestWithParam<std::string> {
    // The process id keeps parallel test processes apart, and the fixture's address keeps live
    // fixtures in one process apart. TearDown removes the directory, so a later fixture at the
    // same address starts empty.
    fs::path dir = fs::temp_directory_path() / ("vossik-service-" + std::to_string(getpid()) + "-" +
                                                std::to_string(reinterpret_cast<uintptr_t>(this)));
    ciphers::Bytes key = *wire::ParseRequestKey(std::string(64, '7'));
    // The clock in milliseconds since the epoch. It moves only when a test changes it, so waiting
    // ten minutes is an addition and not a sleep.
    int64_t now = 1'800'000'000'000;
    // Set for PostgreSQL and null for SQLite; Restart and the batch test choose their branch by
    // that.
    std::unique_ptr<pgtest::Schema> schema;
    std::unique_ptr<Store> store;
    std::unique_ptr<Service> service;

    void SetUp() override
    {
        fs::create_directories(dir);
        if (GetParam() == "postgresql")
            schema = std::make_unique<pgtest::Schema>();
        Restart();
    }
    // A new store and service on the same data, as after a restart of the server.
    void Restart()
    {
        // Both objects go before the new store opens, so whatever a test sees after a restart must
        // have come from the database. The directory and the schema stay, as they hold the data.
        service.reset();
        store.reset();
        store = schema ? OpenPostgresStore(schema->Uri(), 2) : OpenSqliteStore((dir / "s.sqlite").string());
        ServiceOptions o;
        o.requestKey = key;
        o.seed = 42;
        // In cents, and chosen for the withdrawal tests: 1950 is 50 short of the 2000 that
        // goods/20 takes, and the 100 paid at level 2 brings it to 2050.
        o.economy.newAccountUsd = 1950;
        // The clock is a lambda over the fixture, so a change to now is seen by a service that
        // already exists.
        service = std::make_unique<Service>(o, [this] { return now; });
    }
    void TearDown() override
    {
        // The store closes before the schema and the directory it works in are removed.
        service.reset();
        store.reset();
        schema.reset();
        fs::remove_all(dir);
    }

    // Each call gives a different body even for equal fields, because sealing adds a new nonce. A
    // test that wants to replay a body must therefore keep the returned string and post it twice.
    std::string Seal(const wire::Fields& f, const ciphers::Bytes& k) { return wire::SealBody(wire::WriteJsonObject(f), k); }
    Reply Post(const std::string& path, const std::string& body) { return service->Handle(*store, "POST", path, body); }
    // Puts the three common fields in front of the path's own and seals the result anew. Two equal
    // calls are thus two separate requests to the replay guard, not one sent twice.
    Reply Call(const std::string& path, wire::Fields extra, const std::string& token)
    {
        wire::Fields f{{"Token", token}, {"Ts", now}, {"Ver", std::string("0.1.0")}};
        for (auto& e : extra)
            f.push_back(std::move(e));
        return Post(path, Seal(f, key));
    }
    // Registers; returns the token after the ".".
    std::string Register()
    {
        Reply r = Post("/connect/register",
                       Seal({{"N1", int32_t{1}}, {"Ts", now}, {"Cc", std::string("US")}, {"Ver", std::string("0.1.0")}}, key));
        // EXPECT and not ASSERT, here and in the helpers below: ASSERT returns from the function
        // without a value, which a function with a result can't do.
        EXPECT_EQ(r.status, 200) << r.body;
        auto token = json::parse(r.body).at("Token").get<std::string>();
        // Registration answers "<account id>.<secret>", while the later requests carry only the
        // secret.
        return token.substr(token.find('.') + 1);
    }
    json Login(const std::string& token)
    {
        Reply r = Call("/connect/login", {}, token);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body);
    }
    // The account's row as stored.
    Account Row(const std::string& token)
    {
        // Reads through the store and sends no request, so unlike State it takes no nonce and runs
        // none of the service's rules. The lookup is by the token's SHA-256 in hex, not by the
        // token.
        std::optional<Account> a;
        store->Run([&](StoreTx& tx) {
            a = tx.FindByTokenHash(ciphers::Sha256Hex(token));
            return true;
        });
        EXPECT_TRUE(a.has_value());
        return a.value_or(Account{});
    }
    // The account as login reports it, without the clock-dependent text.
    json State(const std::string& token)
    {
        // This is a real login request. Only the time text is dropped: fields such as Milliseconds
        // still follow the clock, so two snapshots are comparable as a whole only when they are
        // taken at the same now.
        json j = Login(token);
        j.erase("NowTime");
        return j;
    }
};

}  // namespace

TEST_P(ServiceTest, RegisterAnswersTheLoginRecordWithALongTokenAndLoginKeepsIt)
{
    // The country is null here and a text in Register; both must be accepted.
    Reply r = Post("/connect/register",
                   Seal({{"N1", int32_t{0}}, {"Ts", now}, {"Cc", nullptr}, {"Ver", std::string("0.1.0")}}, key));
    ASSERT_EQ(r.status, 200) << r.body;
    json j = json::parse(r.body);
    const std::string token = j.at("Token").get<std::string>();
    ASSERT_EQ(token.substr(0, token.find('.')), std::to_string(r.accountId));
    EXPECT_EQ(token.size() - token.find('.') - 1, 64u);  // 256 bits
    for (const char* k : {"Level", "Usd", "Strength", "Strength_", "Milliseconds", "Milliseconds_", "DailyADStrength",
                          "StrengthAdv", "GCount", "Dayth", "Days", "LvRwd", "SpinRwd", "N1", "NowTime"})
        EXPECT_TRUE(j.contains(k)) << k;
    EXPECT_EQ(j["Level"], 1);
    EXPECT_EQ(j["N1"], 0);
    EXPECT_EQ(j["Strength"], j["Strength_"]);
    EXPECT_EQ(j["LvRwd"]["This"], 1);
    EXPECT_EQ(j["SpinRwd"]["This"], 10);
    // 1,800,000,000 seconds after the epoch is this moment in UTC, so the expected text doesn't
    // depend on the time zone of the machine.
    EXPECT_EQ(j["NowTime"], "2027-01-15 08:00:00");
    // A login on the day of registration must leave both day counts at 1.
    json l = Login(token.substr(token.find('.') + 1));
    EXPECT_EQ(l["Dayth"], 1);
    EXPECT_EQ(l["Days"], 1);
}

TEST_P(ServiceTest, RefusalsChangeNothing)
{
    const std::string token = Register();
    const json before = State(token);
    auto otherKey = key;
    // One flipped bit is enough to make a different key, which the "wrong key" case seals with.
    otherKey[5] ^= 0x40;
    // Kept as a string because the same bytes are posted again below.
    const std::string spend = Seal({{"Token", token}, {"Ts", now}, {"Ver", std::string("v")}, {"RewardId", int32_t{1}}}, key);
    ASSERT_EQ(Post("/connect/gonext", spend).status, 200);  // the one that counts
    const std::string login = Seal({{"Token", token}, {"Ts", now}, {"Ver", std::string("v")}}, key);
    ASSERT_EQ(Post("/connect/login", login).status, 200);
    // The baseline is taken after the two accepted requests, so a replay that was applied a second
    // time would show as a difference.
    const json afterSpend = State(token);
    struct Case {
        const char* what;
        std::string path, body;
        int status;
    };
    // As long as a real token but registered to nobody, so the refusal comes from the lookup and
    // not from the length.
    const std::string foreign(64, 'a');
    // The statuses separate the reasons: 400 for a body that can't be opened or has an unusable
    // field or time, 401 for the token, 404 for the path, and 409 for a well-formed request that
    // conflicts with the records. The unknown path is sent with a body already used and still gets
    // 404, so the path is judged before the replay guard.
    const Case cases[] = {
        {"replayed body", "/connect/gonext", spend, 409},
        {"replayed login", "/connect/login", login, 409},
        {"wrong key", "/connect/gonext",
         Seal({{"Token", token}, {"Ts", now}, {"Ver", std::string("v")}, {"RewardId", int32_t{1}}}, otherKey), 400},
        {"tampered Mutiple", "/connect/reward",
         Seal({{"Token", token}, {"Ts", now}, {"Ver", std::string("v")}, {"RewardId", int32_t{1}}, {"Mutiple", int32_t{5}}}, key), 409},
        {"stale RewardId", "/connect/reward",
         Seal({{"Token", token}, {"Ts", now}, {"Ver", std::string("v")}, {"RewardId", int32_t{2}}, {"Mutiple", int32_t{1}}}, key), 409},
        {"foreign token", "/connect/gonext",
         Seal({{"Token", foreign}, {"Ts", now}, {"Ver", std::string("v")}, {"RewardId", int32_t{1}}}, key), 401},
        {"token not text", "/connect/login", Seal({{"Token", int32_t{1}}, {"Ts", now}, {"Ver", std::string("v")}}, key), 401},
        {"Ts far behind", "/connect/gonext",
         Seal({{"Token", token}, {"Ts", now - 3'600'000}, {"Ver", std::string("v")}, {"RewardId", int32_t{1}}}, key), 400},
        {"Ts 0", "/connect/login", Seal({{"Token", token}, {"Ts", int64_t{0}}, {"Ver", std::string("v")}}, key), 400},
        {"Ts as text", "/connect/login", Seal({{"Token", token}, {"Ts", std::string("1")}, {"Ver", std::string("v")}}, key), 400},
        {"missing field", "/connect/gonext", Seal({{"Token", token}, {"Ts", now}, {"Ver", std::string("v")}}, key), 400},
        {"wrong type", "/connect/spin",
         Seal({{"Token", token}, {"Ts", now}, {"Ver", std::string("v")}, {"RewardId", std::string("1")}}, key), 400},
        {"JSON array", "/connect/login", wire::SealBody("[1,2]", key), 400},
        {"not JSON", "/connect/login", wire::SealBody("{\"Token\":", key), 400},
        {"garbage", "/connect/login", "%%%not base64%%%", 400},
        {"plain JSON", "/connect/login", R"({"Token":"x","Ts":1})", 400},
        {"too short", "/connect/login", ciphers::Base64Encode(std::string("short")), 400},
        {"empty body", "/connect/adi", "", 400},
        {"unknown path", "/connect/cheat", spend, 404},
    };
    for (const auto& c : cases) {
        Reply r = Post(c.path, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // Compared after each case and not once at the end, so a failure names the request that
        // caused the change.
        EXPECT_EQ(State(token), afterSpend) << c.what;
    }
    EXPECT_EQ(service->Handle(*store, "GET", "/connect/login", spend).status, 405);
    // Over the whole test the spend counted once: 5 points before, 4 after, in spite of its
    // replays.
    EXPECT_EQ(afterSpend["Strength"].get<int>(), before["Strength"].get<int>() - 1);
}

TEST_P(ServiceTest, LevelRewardsFollowTheScheduleAndTheServerRecord)
{
    const std::string token = Register();
    // Sends back the id and multiple of the given record, as a client does that reports what it
    // was shown.
    auto pass = [&](const json& rwd) {
        return Call("/connect/reward", {{"RewardId", rwd["Id"].get<int32_t>()}, {"Mutiple", rwd["Multiple"].get<int32_t>()}},
                    token);
    };
    json s = State(token);
    // Level 1 pays coins (kept on the server only), level 2 cash, level 5 energy.
    for (int level = 1; level <= 5; ++level) {
        json rwd = s["LvRwd"];
        ASSERT_EQ(rwd["This"], level);
        const LevelReward expect = Service::RewardFor(level);
        EXPECT_EQ(rwd["Type"], expect.Type);
        // Next is the nearest even level that isn't below the current one: 3 gives 4, and 4 gives
        // 4.
        EXPECT_EQ(rwd["Next"], level % 2 == 0 ? level : level + 1);
        Reply r = pass(rwd);
        ASSERT_EQ(r.status, 200) << r.body;
        json next = json::parse(r.body)["Rwd"];
        json after = State(token);
        EXPECT_EQ(after["Level"], level + 1);
        // The record in the answer must be the one the next login reports, so a client can go on
        // without logging in again.
        EXPECT_EQ(after["LvRwd"], next);
        if (expect.Type == 2)
            EXPECT_EQ(after["Usd"].get<int>(), s["Usd"].get<int>() + expect.Amount);
        else if (expect.Type == 4)
            EXPECT_EQ(after["Strength"].get<int>(), s["Strength"].get<int>() + expect.Amount);
        else
            EXPECT_EQ(after["Usd"], s["Usd"]);
        // Reporting the same record again is refused.
        EXPECT_EQ(pass(rwd).status, 409);
        // This snapshot was taken before the refused repeat. Had the repeat paid anything, the
        // sums of the next round wouldn't fit.
        s = after;
    }
}

TEST_P(ServiceTest, EnergyIsSpentRegeneratesAndNeverGoesBelowZero)
{
    const std::string token = Register();
    auto spend = [&] { return Call("/connect/gonext", {{"RewardId", int32_t{1}}}, token); };
    // A new account has 5 points. The five spends leave 4, 3, 2, 1 and 0, with the clock one
    // second further after each.
    for (int left = 4; left >= 0; --left) {
        Reply r = spend();
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(json::parse(r.body)["Strength"], left);
        now += 1000;
    }
    EXPECT_EQ(spend().status, 409);
    EXPECT_EQ(State(token)["Strength"], 0);
    // The first point was due ten minutes after the first spend.
    json s = State(token);
    // Five seconds have passed since the first spend, so 595000 ms remain. The later spends and
    // the refused one must not have restarted the timer.
    EXPECT_EQ(s["Milliseconds"].get<int64_t>(), 600000 - 5000);
    // Lands exactly on the moment the point is due, which must already count.
    now += 600000 - 5000;
    EXPECT_EQ(State(token)["Strength"], 1);
    // Time for ten points while only four are missing: regeneration stops at 5, and a full account
    // reports no time to wait.
    now += 10 * 600000;
    s = State(token);
    EXPECT_EQ(s["Strength"], 5);
    EXPECT_EQ(s["Milliseconds"], 0);
}

TEST_P(ServiceTest, AdvertEnergyAndTheWheelAreCountedPerDay)
{
    const std::string token = Register();
    for (int i = 0; i < 5; ++i) {
        // Avth is a count sent by the client and must not decide anything: 99 is accepted while
        // the server's own count allows it, and 0 is refused below once that count is used up.
        Reply r = Call("/connect/strength/adv", {{"Avth", int32_t{99}}}, token);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(json::parse(r.body)["DailyADStrength"], 4 - i);
    }
    EXPECT_EQ(Call("/connect/strength/adv", {{"Avth", int32_t{0}}}, token).status, 409);
    // 5 points at the start and 2 for each of the five adverts make 15, so advert energy may go
    // above the 5 at which regeneration stops.
    EXPECT_EQ(State(token)["Strength"], 15);

    json s = State(token);
    // Running totals to which each prize is added. The clock stands still during the spins, so
    // regeneration can't disturb them.
    int usd = s["Usd"], strength = s["Strength"];
    std::set<int> ids;
    for (int left = 10; left >= 1; --left) {
        json w = s["SpinRwd"];
        ASSERT_TRUE(w.is_object());
        EXPECT_EQ(w["This"], left);
        // The record names its slot by index, and its amount and type must be those of that slot.
        const WheelPrize& slot = Service::WheelSlots()[w["Index"].get<int>()];
        EXPECT_EQ(w["Amount"], slot.amount);
        EXPECT_EQ(w["Type"], slot.type);
        // Insert reports false for an id already seen, so this requires a new id for each of the
        // ten spins.
        EXPECT_TRUE(ids.insert(w["Id"].get<int>()).second);
        Reply r = Call("/connect/spin", {{"RewardId", w["Id"].get<int32_t>()}}, token);
        ASSERT_EQ(r.status, 200) << r.body;
        json a = json::parse(r.body);
        // With one spin left, the answer has no next record; before that it must have one.
        EXPECT_EQ(a["Rwd"].is_null(), left == 1);
        (slot.type == 2 ? usd : strength) += w["Amount"].get<int>();
        EXPECT_EQ(a["Strength"], strength);  // an energy prize arrives in the answer
        s = State(token);
        EXPECT_EQ(s["Usd"], usd);
        EXPECT_EQ(s["Strength"], strength);
        // The id just paid is refused at once. A second payment would also break the totals in the
        // next round.
        EXPECT_EQ(Call("/connect/spin", {{"RewardId", w["Id"].get<int32_t>()}}, token).status, 409);
    }
    EXPECT_TRUE(s["SpinRwd"].is_null());
    now += 86400000;  // a new day
    s = State(token);
    EXPECT_EQ(s["SpinRwd"]["This"], 10);
    EXPECT_EQ(s["DailyADStrength"], 5);
    EXPECT_EQ(s["Dayth"], 2);
    EXPECT_EQ(s["Days"], 2);
}

// The wheel stops on the slot the server drew, and the game draws each slot from its lottery
// table: the prize paid must be the prize shown.
TEST(WheelSlots, PayWhatTheGamesLotteryTableShows)
{
    // The path is set by a macro at build time. No store is involved, so this is a plain TEST that
    // runs once.
    std::ifstream in(VOSSIK_LOTTERY_TABLE);
    ASSERT_TRUE(in) << VOSSIK_LOTTERY_TABLE;
    const json table = json::parse(in).at("data");
    ASSERT_EQ(table.size(), 8u);
    for (const json& rec : table) {
        const int id = rec.at("id");
        // The range is checked with ASSERT because the id becomes an array index in the next step.
        ASSERT_GE(id, 1);
        ASSERT_LE(id, 8);
        // The table counts from 1 and the slots from 0: id 3 is slot 2.
        const WheelPrize& slot = Service::WheelSlots()[id - 1];
        EXPECT_EQ(slot.index, id - 1);
        const int cash = rec.at("cash");
        if (cash > 0) {
            EXPECT_EQ(slot.type, 2) << "slot " << id;
            EXPECT_EQ(slot.amount, cash) << "slot " << id;
        } else {
            EXPECT_EQ(slot.type, 4) << "slot " << id;
            EXPECT_EQ(slot.amount, rec.at("strength").get<int>()) << "slot " << id;
        }
    }
}

TEST_P(ServiceTest, AWithdrawalDebitsOnceAndRecordsIt)
{
    const std::string token = Register();
    // GCount is the number of withdrawals the client believes the account has made: 0 before the
    // first, 1 after it.
    auto withdraw = [&](int32_t gcount, bool company) {
        wire::Fields f{{"GCount", gcount}, {"Account", std::string("acct-1")}, {"AccountName", std::string("Ann O'Neil")},
                       {"Email", std::string("a@example.org'); DROP TABLE accounts;--")}};
        if (company)
            f.emplace_back("AccountCom", std::string("Bank"));
        return Call("/connect/goods/20", std::move(f), token);
    };
    EXPECT_EQ(withdraw(0, false).status, 409);  // 1950 cents is below the minimum
    json s = State(token);
    // Level 2 pays 100 cents: reach 2050.
    for (int i = 0; i < 2; ++i) {
        // Level 1 pays coins and leaves the cash at 1950; level 2 adds the 100.
        json rwd = State(token)["LvRwd"];
        ASSERT_EQ(Call("/connect/reward", {{"RewardId", rwd["Id"].get<int32_t>()}, {"Mutiple", int32_t{1}}}, token).status, 200);
    }
    ASSERT_EQ(State(token)["Usd"], 2050);
    EXPECT_EQ(withdraw(1, true).status, 409);  // not the account's count
    Reply r = withdraw(0, true);
    ASSERT_EQ(r.status, 200) << r.body;
    // 2050 less 2000 leaves 50, and the count moves from 0 to 1.
    EXPECT_EQ(json::parse(r.body), (json{{"Usd", 50}, {"GCount", 1}}));
    // The same request again (a new nonce, the same GCount) answers the same and changes nothing.
    Reply again = withdraw(0, true);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(json::parse(again.body), (json{{"Usd", 50}, {"GCount", 1}}));
    EXPECT_EQ(State(token)["Usd"], 50);
    // The count is right this time, so it is the balance that refuses.
    EXPECT_EQ(withdraw(1, false).status, 409);  // 50 cents
    std::vector<Withdrawal> ws;
    ASSERT_TRUE(store->Run([&](StoreTx& tx) {
        ws = tx.Withdrawals(r.accountId);
        return true;
    }));
    // One row after two answered requests: the repeat was recognised and not stored again.
    ASSERT_EQ(ws.size(), 1u);
    EXPECT_EQ(ws[0].amount, 2000);
    EXPECT_EQ(ws[0].email, "a@example.org'); DROP TABLE accounts;--");
    EXPECT_EQ(ws[0].accountCompany, "Bank");
    EXPECT_EQ(ws[0].status, "pending");
}

TEST_P(ServiceTest, BalancesCannotGoBelowZeroEvenWhenTheRulesAskForIt)
{
    const std::string token = Register();
    std::optional<Account> a;
    ASSERT_TRUE(store->Run([&](StoreTx& tx) {
        a = tx.FindByTokenHash(ciphers::Sha256Hex(token));
        return a.has_value();
    }));
    Account drained = *a;
    // Goes past the service and writes to the store directly, so the refusal has to come from the
    // store itself.
    drained.usd = -1;
    EXPECT_FALSE(store->Run([&](StoreTx& tx) { return tx.Update(*a, drained); }));
    Account stale = *a;
    // Update takes the row as it was read and the row to write. A revision that no longer matches
    // means someone else wrote in between, so the update must fail rather than overwrite that
    // change.
    stale.rev += 1;
    Account more = *a;
    more.usd += 5;
    EXPECT_FALSE(store->Run([&](StoreTx& tx) { return tx.Update(stale, more); }));
    EXPECT_EQ(State(token)["Usd"], 1950);
}

TEST_P(ServiceTest, UnitsShareACommitButFailAlone)
{
    const std::string token = Register();
    std::optional<Account> a;
    store->Run([&](StoreTx& tx) {
        a = tx.FindByTokenHash(ciphers::Sha256Hex(token));
        return true;
    });
    Account richer = *a;
    richer.usd += 10;
    Unit good = [&](StoreTx& tx) { return tx.Update(*a, richer); };
    Unit bad = [&](StoreTx& tx) {
        // The nonce is claimed before the throw, so there is something to undo.
        tx.ClaimNonce("feed", now);
        throw std::runtime_error("boom");
        // Not reached, but it gives the lambda its bool result.
        return true;
    };
    // Claims the same nonce as the failed unit. It can only succeed if that claim was rolled back
    // alone, without the rest of the batch.
    Unit claims = [&](StoreTx& tx) { return tx.ClaimNonce("feed", now); };
    std::vector<Unit*> units{&good, &bad, &claims};
    std::vector<bool> ok;
    // The call as a whole succeeds although one unit failed; ok carries one result per unit, in
    // the order of the list.
    ASSERT_TRUE(store->RunUnits(units, ok));
    EXPECT_EQ(ok, (std::vector<bool>{true, false, true}));  // the failed unit's nonce was undone
    // The good unit's 10 cents were committed: 1950 became 1960.
    EXPECT_EQ(State(token)["Usd"], 1960);
}

TEST_P(ServiceTest, ABodyIsTakenOnceOnAnyPathAndStillAfterARestart)
{
    const std::string token = Register();
    const std::string spend = Seal({{"Token", token}, {"Ts", now}, {"Ver", std::string("v")}, {"RewardId", int32_t{1}}}, key);
    const std::string login = Seal({{"Token", token}, {"Ts", now}, {"Ver", std::string("v")}}, key);
    // Both bodies must be accepted once first, or the refusals below would prove nothing about
    // reuse.
    ASSERT_EQ(Post("/connect/gonext", spend).status, 200);
    ASSERT_EQ(Post("/connect/login", login).status, 200);
    const json before = State(token);
    struct Case {
        const char* what;
        std::string path, body;
        bool restart;
    };
    // The login body has no RewardId, yet on the spend path it gets 409 and not 400: the replay
    // guard answers before the path's own fields are checked. After a restart the guard can only
    // know the bodies from the store.
    const Case cases[] = {
        {"spend body to login", "/connect/login", spend, false},
        {"spend body to the interstitial count", "/connect/adi", spend, false},
        {"spend body to the energy query", "/connect/strength", spend, false},
        {"login body to a spend", "/connect/gonext", login, false},
        {"login body after a restart", "/connect/login", login, true},
        {"spend body to the interstitial count after a restart", "/connect/adi", spend, true},
    };
    for (const auto& c : cases) {
        if (c.restart)
            Restart();
        Reply r = Post(c.path, c.body);
        EXPECT_EQ(r.status, 409) << c.what << ": " << r.body;
        EXPECT_EQ(State(token), before) << c.what;
        // The interstitial count is read from the row, as it is what a wrongly accepted body to
        // /connect/adi would raise.
        EXPECT_EQ(Row(token).interstitials, 0) << c.what;
    }
}

// Requests through the store's worker as the server runs them: in SQLite they share one commit
// (the database is held by another connection while they queue up); a refused one changes
// nothing, every answered one is there after a restart, and so is its replay guard.
TEST_P(ServiceTest, ABatchAnswersEachRequestOnItsOwnAndWhatWasAnsweredSurvivesARestart)
{
    const std::string a = Register(), b = Register();
    const int32_t full = Row(a).strength;
    auto body = [&](const std::string& token, int32_t rewardId, int64_t ts) {
        return Seal({{"Token", token}, {"Ts", ts}, {"Ver", std::string("v")}, {"RewardId", rewardId}}, key);
    };
    // Sealed once and used three times: twice in the batch and again after the restart.
    const std::string spendA = body(a, 1, now);
    struct Case {
        const char* what;
        std::string body;
        int status;
    } const cases[] = {
        {"spend of a", spendA, 200},
        {"stale reward record", body(b, 7, now), 409},
        {"the same body again", spendA, 409},
        {"spend of b", body(b, 1, now + 1), 200},
        {"second spend of a", body(a, 1, now + 2), 200},
        {"unknown token", body(std::string(64, 'e'), 1, now), 401},
    };
    // A second connection to the SQLite file. BEGIN IMMEDIATE takes the write lock, so the worker
    // can't write until the COMMIT below. It stays null for PostgreSQL.
    sqlite3* holder = nullptr;
    if (!schema) {
        ASSERT_EQ(sqlite3_open((dir / "s.sqlite").string().c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // These are shared with the callbacks and declared outside the block, so they outlive the
    // worker that runs the callbacks.
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> statuses(std::size(cases), 0);
    size_t answered = 0;
    {
        StoreWorker worker(*store, *service, 64);
        for (size_t i = 0; i < std::size(cases); ++i) {
            // Prepare accepts all six, even the stale record and the unknown token: those refusals
            // need the store and so come from the worker.
            auto prepared = service->Prepare("POST", "/connect/gonext", cases[i].body);
            ASSERT_TRUE(std::holds_alternative<Request>(prepared)) << cases[i].what;
            // The index is captured by value, as the loop has moved on by the time the reply
            // arrives.
            worker.Submit(std::get<Request>(std::move(prepared)), [&, i](Reply r) {
                std::lock_guard<std::mutex> lock(m);
                statuses[i] = r.status;
                ++answered;
                cv.notify_all();
            });
            if (i == 0 && holder)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the first one waits alone
        }
        if (holder) {
            // The lock has to be released before the wait below, or no request could finish.
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        std::unique_lock<std::mutex> lock(m);
        // The condition is checked before waiting too, so replies that came early aren't missed.
        // The time limit turns a lost reply into a failure instead of a hang.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return answered == std::size(cases); }));
        if (holder) {
            EXPECT_LE(worker.Totals().batches, 2);  // the first one alone, or all of them together
        }
    }
    // SQLite runs the batch in the order it was queued; a pooled store runs the two copies of a's
    // first spend side by side, and either may be the one taken: exactly one of them is.
    if (!schema) {
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(statuses[i], cases[i].status) << cases[i].what;
    } else {
        std::vector<int> copies{statuses[0], statuses[2]};
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(copies, (std::vector<int>{200, 409})) << "the two copies of a's first spend";
        for (size_t i : {size_t{1}, size_t{3}, size_t{4}, size_t{5}})
            EXPECT_EQ(statuses[i], cases[i].status) << cases[i].what;
    }
    Restart();
    // Three spends of a were queued and two of them counted; for b one counted and one was
    // refused.
    EXPECT_EQ(Row(a).strength, full - 2);
    EXPECT_EQ(Row(b).strength, full - 1);
    EXPECT_EQ(Post("/connect/gonext", spendA).status, 409);
    EXPECT_EQ(Row(a).strength, full - 2);
}

TEST_P(ServiceTest, ARepeatedWithdrawalMustMatchTheStoredOneFieldForField)
{
    const std::string token = Register();
    for (int i = 0; i < 2; ++i) {
        json rwd = State(token)["LvRwd"];
        ASSERT_EQ(Call("/connect/reward", {{"RewardId", rwd["Id"].get<int32_t>()}, {"Mutiple", int32_t{1}}}, token).status, 200);
    }
    // A null company leaves the field out altogether, which must differ from the stored "Bank".
    auto fields = [](const char* account, const char* name, const char* email, const char* company) {
        wire::Fields f{{"GCount", int32_t{0}}, {"Account", std::string(account)}, {"AccountName", std::string(name)},
                       {"Email", std::string(email)}};
        if (company)
            f.emplace_back("AccountCom", std::string(company));
        return f;
    };
    // The request that is stored. All the later ones also carry GCount 0, now one behind the
    // account, so each is judged as a repeat of this one.
    ASSERT_EQ(Call("/connect/goods/20", fields("acct-1", "Ann", "a@example.org", "Bank"), token).status, 200);
    struct Case {
        const char* what;
        wire::Fields f;
        int status;
    };
    const Case cases[] = {
        {"another payout account", fields("acct-2", "Ann", "a@example.org", "Bank"), 409},
        {"another name", fields("acct-1", "Bob", "a@example.org", "Bank"), 409},
        {"another e-mail", fields("acct-1", "Ann", "b@example.org", "Bank"), 409},
        {"another company", fields("acct-1", "Ann", "a@example.org", "Other"), 409},
        {"no company", fields("acct-1", "Ann", "a@example.org", nullptr), 409},
        {"the very same", fields("acct-1", "Ann", "a@example.org", "Bank"), 200},
    };
    for (const auto& c : cases) {
        // The fields are passed as a copy, since the case is const and Call moves from its
        // argument.
        Reply r = Call("/connect/goods/20", c.f, token);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        if (r.status == 200) {
            EXPECT_EQ(json::parse(r.body), (json{{"Usd", 50}, {"GCount", 1}})) << c.what;
        }
        EXPECT_EQ(State(token)["Usd"], 50) << c.what;
    }
    std::vector<Withdrawal> ws;
    ASSERT_TRUE(store->Run([&](StoreTx& tx) {
        // The only account registered in this fresh store has id 1.
        ws = tx.Withdrawals(1);
        return true;
    }));
    ASSERT_EQ(ws.size(), 1u);
    EXPECT_EQ(ws[0].account, "acct-1");
    EXPECT_EQ(ws[0].accountCompany, "Bank");
}

TEST_P(ServiceTest, ARetryWithTheSameRequestIdIsAnsweredAgainAndAppliedOnce)
{
    const std::string token = Register();
    const json login = State(token);
    // The row before the next operation; it moves forward at the end of each round.
    Account s = Row(token);
    struct Case {
        const char* path;
        wire::Fields fields;
    };
    // The record ids are read once, before anything is applied. That works because each record is
    // used by one case only.
    const Case cases[] = {
        {"/connect/gonext", {{"RewardId", int32_t{1}}}},
        {"/connect/reward", {{"RewardId", login["LvRwd"]["Id"].get<int32_t>()}, {"Mutiple", int32_t{1}}}},
        {"/connect/spin", {{"RewardId", login["SpinRwd"]["Id"].get<int32_t>()}}},
        {"/connect/strength/adv", {{"Avth", int32_t{5}}}},
        {"/connect/adi", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        wire::Fields f = c.fields;
        const std::string id = "op-" + std::to_string(++n) + "-0123456789abcdef";
        // The id is added to f, which the retries below seal again, while body keeps the first
        // sealed request for the exact resend.
        f.emplace_back("ReqId", id);
        wire::Fields sealed{{"Token", token}, {"Ts", now}, {"Ver", std::string("0.1.0")}};
        sealed.insert(sealed.end(), f.begin(), f.end());
        const std::string body = Seal(sealed, key);
        Reply first = Post(c.path, body);
        ASSERT_EQ(first.status, 200) << c.path << ": " << first.body;
        const Account after = Row(token);
        // The operation must really change the row, or the checks that a retry changes nothing
        // would be empty.
        EXPECT_NE(after, s) << c.path;
        // The very same body again (an HTTP client resending it on a new connection).
        Reply resent = Post(c.path, body);
        // Without a ReqId a body sent twice gets 409; with one it gets the first answer again.
        EXPECT_EQ(resent.status, 200) << c.path;
        EXPECT_EQ(resent.body, first.body) << c.path;
        EXPECT_EQ(Row(token), after) << c.path;
        // The answer was lost; the client sends the same operation again (a new body).
        for (bool restart : {false, true}) {
            if (restart)
                Restart();
            // The retry is sent a second later and must still get the first answer word for word.
            // The clock is set back afterwards, so all operations start at the same time.
            now += 1000;
            Reply again = Call(c.path, f, token);
            EXPECT_EQ(again.status, 200) << c.path;
            EXPECT_EQ(again.body, first.body) << c.path;
            now -= 1000;
            EXPECT_EQ(Row(token), after) << c.path;
        }
        s = after;
    }
    // An id names one operation: on another path it is refused and changes nothing.
    Reply other = Call("/connect/gonext", {{"RewardId", int32_t{1}}, {"ReqId", std::string("op-2-0123456789abcdef")}}, token);
    EXPECT_EQ(other.status, 409);
    EXPECT_EQ(Row(token), s);
    // Ids must be 8 to 64 letters, digits, '-' or '_'.
    for (const wire::FieldValue& bad : {wire::FieldValue{std::string("short")}, wire::FieldValue{std::string(65, 'a')},
                                        wire::FieldValue{std::string("has space!")}, wire::FieldValue{int32_t{12345678}}}) {
        EXPECT_EQ(Call("/connect/gonext", {{"RewardId", int32_t{1}}, {"ReqId", bad}}, token).status, 400);
    }
    EXPECT_EQ(Row(token), s);
}

// Each TEST_P runs once per store, with the parameter as the last part of its name. SetUp compares
// against "postgresql", so the spelling here matters.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });
