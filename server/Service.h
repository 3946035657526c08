// The game server's rules: checking a request (route, cipher, fields, clock) and applying it to
// an account. Prepare needs no storage and may run on any thread; Execute runs inside a unit of
// work on a store thread (several when the store has a pool) and touches the store only through
// the transaction it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "Store.h"
#include "wire/Ciphers.h"

namespace server {

// The numbers of the game economy the server hands out.
struct Economy {
    int32_t maxStrength = 5;          // "Strength_"
    int64_t recoverMs = 10 * 60000;   // "Milliseconds_": one point per ten minutes
    int32_t adClaimsPerDay = 5;       // "DailyADStrength" at the start of a day
    int32_t adStrength = 2;           // "StrengthAdv"
    int32_t spinsPerDay = 10;
    int32_t withdrawMinimum = 2000;   // cents
    int32_t withdrawAmount = 2000;    // what "/connect/goods/20" pays out
    int32_t newAccountUsd = 0;        // a development server may start accounts with cash
};

struct ServiceOptions {
    ciphers::Bytes requestKey;      // 32 bytes
    int64_t tsWindowMs = 5 * 60000;  // how far a request's "Ts" may be from the server clock
    std::optional<uint64_t> seed;   // wheel prizes; random when absent
    Economy economy;
    int64_t answerKeepMs = 86400000;  // how long the answer of a request with a "ReqId" is kept
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int64_t accountId = 0;  // for the log line
    std::string reason;     // short, for the log line (never a body or token)
};

// A request that passed every check that needs no storage.
struct Request {
    std::string path;
    nlohmann::json fields;
    std::string nonce;      // hex of the body's nonce: with ts, the replay key
    int64_t ts = 0;         // the body's "Ts"
    std::string tokenHash;  // SHA-256 of "Token" (empty for register)
    std::string requestId;  // the optional "ReqId" (empty when absent)
};

struct LevelReward {
    int32_t Id, This, Type, Amount, Multiple;
    bool Need;
    int32_t Next;
};
struct WheelPrize {
    int32_t index, type, amount;  // type 2: cents, 4: energy points
};

class Service {
public:
    Service(ServiceOptions options, std::function<int64_t()> nowMs);

    // The level-reward schedule: which level pays what, and the next level that pays cash.
    static LevelReward RewardFor(int32_t level);
    // The wheel's eight slots, as the game's lottery table shows them (a slot without cash gives
    // energy), and how often each is drawn.
    static const WheelPrize* WheelSlots();
    static int32_t Day(int64_t ms) { return static_cast<int32_t>(ms / 86400000); }

    // Thread-safe. A Reply when the request is answered without storage (or refused).
    std::variant<Reply, Request> Prepare(std::string_view method, std::string_view path,
                                         std::string_view body) const;
    // On a store thread (thread-safe). Status 200 means the unit's changes are to be kept.
    Reply Execute(StoreTx& tx, const Request& r);
    // Prepare, then Execute as one unit of work (tests and tools).
    Reply Handle(Store& store, std::string_view method, std::string_view path, std::string_view body);

    int64_t Now() const { return nowMs(); }
    const ServiceOptions& Options() const { return options; }

private:
    // Day rollovers and energy regeneration up to now.
    void Refresh(Account& a, int64_t now) const;
    void NewWheelRecord(Account& a);
    void SetStrength(Account& a, int64_t strength, int64_t now) const;
    int64_t LeftMs(const Account& a, int64_t now) const;
    // The login record (and "Token" last, for a new account).
    std::string LoginJson(const Account& a, int64_t now, const std::string* token = nullptr) const;
    std::string WheelJson(const Account& a) const;  // "null" when there is none

    Reply Register(StoreTx& tx, const Request& r, int64_t now);
    Reply WithAccount(StoreTx& tx, const Request& r, int64_t now);

    ServiceOptions options;
    std::function<int64_t()> nowMs;
    std::mutex randomMutex;
    std::mt19937_64 random;
};

// A level-reward record as JSON.
std::string RewardJson(const LevelReward& r);

}  // namespace server
