// Where the development server keeps its accounts. The game rules talk to one interface; the
// SQLite store is the default, PostgreSQL the one several server processes can share. A unit of
// work is atomic on its own: it either leaves every change or none. SQLite runs units on one
// thread and lets several share one durable commit (group commit); PostgreSQL runs them on a
// pool of connections, each unit its own transaction. No unit's result is reported before its
// commit has reached the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

// One account row, balances in cents / points. rev counts the row's changes.
struct Account {
    int64_t id = 0;
    int64_t rev = 0;
    std::string country;
    std::string version;
    int32_t n1 = 1;
    int64_t createdMs = 0;
    int32_t level = 1;
    int32_t usd = 0;
    int32_t coins = 0;
    int32_t strength = 0;
    int64_t strengthBaseMs = 0;  // when the point now regenerating started; 0 when full
    int32_t adDay = 0;           // server day of adLeft
    int32_t adLeft = 0;
    int32_t spinDay = 0;         // server day of spinLeft
    int32_t spinLeft = 0;
    int32_t spinId = 0;          // id of the current wheel record (0: none)
    int32_t spinIndex = 0;
    int32_t spinAmount = 0;
    int32_t lastLoginDay = 0;
    int32_t loginDays = 0;       // distinct days with a login
    int32_t gcount = 0;          // withdrawals made
    int32_t interstitials = 0;
    bool operator==(const Account&) const = default;
};

struct Withdrawal {
    int64_t accountId = 0;
    int32_t gcount = 0;
    int32_t amount = 0;
    std::string account, accountName, email, accountCompany;
    int64_t createdMs = 0;
    std::string status = "pending";
};

// The answer a value-changing request was given, kept under the request id the client sent so
// that a retry of the same request is answered again instead of applied again.
struct StoredAnswer {
    std::string path;
    std::string body;
};

// What a unit of work may do.
class StoreTx {
public:
    virtual ~StoreTx() = default;
    // Records a body's nonce with the "Ts" it carries; false when that pair was seen before (a
    // replay: a replayed body carries its original "Ts").
    virtual bool ClaimNonce(const std::string& nonce, int64_t ts) = 0;
    virtual std::optional<Account> FindByTokenHash(const std::string& tokenHash) = 0;
    virtual std::optional<Account> FindById(int64_t id) = 0;
    // The account of a token and the claim of a body's nonce (fresh as ClaimNonce returns it) in
    // one step: a remote store sends both at once. Without an account the claim may be skipped.
    struct Claimed {
        std::optional<Account> account;
        bool fresh = false;
    };
    virtual Claimed FindByTokenHashAndClaimNonce(const std::string& tokenHash, const std::string& nonce, int64_t ts)
    {
        Claimed c{FindByTokenHash(tokenHash), false};
        if (c.account)
            c.fresh = ClaimNonce(nonce, ts);
        return c;
    }
    // Returns the new id.
    virtual int64_t Insert(const Account& a, const std::string& tokenHash) = 0;
    // Writes after over before: usd, coins and strength change by their differences, only when no
    // balance would fall below zero and the row is still at before.rev. False when nothing changed.
    virtual bool Update(const Account& before, const Account& after) = 0;
    virtual void InsertWithdrawal(const Withdrawal& w) = 0;
    virtual std::optional<Withdrawal> FindWithdrawal(int64_t accountId, int32_t gcount) = 0;
    virtual std::vector<Withdrawal> Withdrawals(int64_t accountId) = 0;
    virtual std::optional<StoredAnswer> FindAnswer(int64_t accountId, const std::string& requestId) = 0;
    virtual void InsertAnswer(int64_t accountId, const std::string& requestId, const StoredAnswer& a,
                              int64_t createdMs) = 0;
    // Forgets nonces whose "Ts" is before the moment (too old to pass the clock check).
    virtual void PruneNonces(int64_t beforeMs) = 0;
    // Forgets kept answers made before the moment.
    virtual void PruneAnswers(int64_t beforeMs) = 0;
};

// A unit of work: Apply returns false to undo everything it did.
using Unit = std::function<bool(StoreTx&)>;

class Store {
public:
    virtual ~Store() = default;
    // Runs the units in order inside one durable commit, each atomic on its own. ok[i] is whether
    // unit i took effect. Returns false when the commit failed: then none did. A unit that throws
    // counts as one returning false.
    // Thread-safe when Threads() > 1.
    virtual bool RunUnits(const std::vector<Unit*>& units, std::vector<bool>& ok) = 0;
    // Like RunUnits, but may return once the commit is made and before it is on the disk:
    // durable(true) is called — on a store thread, perhaps before this returns — once it is,
    // durable(false) when it cannot be said to be (the store then takes no more work). Nothing
    // a unit did may be reported before durable(true). Not called when this returns false.
    // The default commits durably, then calls durable(true) at once.
    virtual bool RunUnitsThen(const std::vector<Unit*>& units, std::vector<bool>& ok,
                              std::function<void(bool durable)> durable)
    {
        if (!RunUnits(units, ok))
            return false;
        durable(true);
        return true;
    }
    // How many threads may run units at once, and whether units gain from sharing a call.
    virtual size_t Threads() const { return 1; }
    virtual bool SharesCommits() const { return true; }
    bool Run(const Unit& u)
    {
        Unit copy = u;
        std::vector<Unit*> one{&copy};
        std::vector<bool> ok;
        return RunUnits(one, ok) && ok[0];
    }
};

// Opens (creating) an SQLite store: WAL, every commit flushed to the disk before it is reported,
// writes begun IMMEDIATE.
// Throws std::runtime_error with the reason when it cannot.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);

// Opens a PostgreSQL store from a connection URI ("postgresql://…") with a pool of connections,
// creating the tables when missing. Several processes may share one database.
// Throws std::runtime_error with the reason (never the password) when it cannot.
std::unique_ptr<Store> OpenPostgresStore(const std::string& uri, size_t connections);

// A store by the configured "db": a postgresql:// or postgres:// URI, else an SQLite path.
bool IsPostgresUri(const std::string& db);
std::unique_ptr<Store> OpenStore(const std::string& db, size_t connections);
// The db setting without a password, for logs.
std::string RedactedDb(const std::string& db);

}  // namespace server
