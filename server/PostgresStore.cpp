// The PostgreSQL store: a pool of connections, each unit of work one transaction on one of them.
// The account row a unit reads is locked (FOR UPDATE) until its commit, so units of several
// threads or processes on one account run one after the other; every unit locks at most one
// account, so they never wait on each other in a circle. Commits are synchronous: a unit's
// result is reported only once the server has written it durably.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Store.h"
#include "StoreRows.h"

namespace server {
namespace {

const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(
  id BIGSERIAL PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  rev BIGINT NOT NULL DEFAULT 0,
  country TEXT NOT NULL,
  version TEXT NOT NULL,
  n1 INTEGER NOT NULL,
  created_ms BIGINT NOT NULL,
  level INTEGER NOT NULL CHECK(level >= 1),
  usd INTEGER NOT NULL CHECK(usd >= 0),
  coins INTEGER NOT NULL CHECK(coins >= 0),
  strength INTEGER NOT NULL CHECK(strength >= 0),
  strength_base_ms BIGINT NOT NULL,
  ad_day INTEGER NOT NULL,
  ad_left INTEGER NOT NULL CHECK(ad_left >= 0),
  spin_day INTEGER NOT NULL,
  spin_left INTEGER NOT NULL CHECK(spin_left >= 0),
  spin_id INTEGER NOT NULL,
  spin_index INTEGER NOT NULL,
  spin_amount INTEGER NOT NULL CHECK(spin_amount >= 0),
  last_login_day INTEGER NOT NULL,
  login_days INTEGER NOT NULL,
  gcount INTEGER NOT NULL CHECK(gcount >= 0),
  interstitials INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS nonces(
  ts BIGINT NOT NULL,
  nonce TEXT NOT NULL,
  PRIMARY KEY(ts, nonce)
);
CREATE TABLE IF NOT EXISTS withdrawals(
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  gcount INTEGER NOT NULL,
  amount INTEGER NOT NULL CHECK(amount > 0),
  account TEXT NOT NULL,
  account_name TEXT NOT NULL,
  email TEXT NOT NULL,
  account_company TEXT NOT NULL,
  created_ms BIGINT NOT NULL,
  status TEXT NOT NULL,
  PRIMARY KEY(account_id, gcount)
);
CREATE TABLE IF NOT EXISTS answers(
  account_id BIGINT NOT NULL,
  request_id TEXT NOT NULL,
  path TEXT NOT NULL,
  body TEXT NOT NULL,
  created_ms BIGINT NOT NULL,
  PRIMARY KEY(account_id, request_id)
);
CREATE INDEX IF NOT EXISTS answers_by_age ON answers(created_ms);
)SQL";

struct Statement {
    const char* name;
    const char* sql;
};

const Statement kStatements[] = {
    {"claim_nonce", "INSERT INTO nonces(ts, nonce) VALUES($1::bigint, $2) ON CONFLICT DO NOTHING"},
    {"find_by_token", "SELECT " VOSSIK_ACCOUNT_COLUMNS " FROM accounts WHERE token_hash = $1 FOR UPDATE"},
    {"find_by_id", "SELECT " VOSSIK_ACCOUNT_COLUMNS " FROM accounts WHERE id = $1::bigint FOR UPDATE"},
    {"insert_account",
     "INSERT INTO accounts(" VOSSIK_ACCOUNT_INSERT_COLUMNS ") "
     "VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17,$18,$19,$20,$21) RETURNING id"},
    // Balances move by differences and only while none would leave 0 … 2^31-1.
    {"update_account",
     "UPDATE accounts SET usd = usd + $1::bigint, coins = coins + $2::bigint, strength = strength + $3::bigint, "
     "version = $4, level = $5, strength_base_ms = $6, ad_day = $7, ad_left = $8, spin_day = $9, spin_left = $10, "
     "spin_id = $11, spin_index = $12, spin_amount = $13, last_login_day = $14, login_days = $15, gcount = $16, "
     "interstitials = $17, rev = rev + 1 WHERE id = $18::bigint AND rev = $19::bigint "
     "AND usd + $1::bigint BETWEEN 0 AND 2147483647 AND coins + $2::bigint BETWEEN 0 AND 2147483647 "
     "AND strength + $3::bigint BETWEEN 0 AND 2147483647"},
    {"insert_withdrawal", "INSERT INTO withdrawals(" VOSSIK_WITHDRAWAL_COLUMNS ") VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9)"},
    {"find_withdrawal",
     "SELECT " VOSSIK_WITHDRAWAL_COLUMNS " FROM withdrawals WHERE account_id = $1::bigint AND gcount = $2"},
    {"list_withdrawals",
     "SELECT " VOSSIK_WITHDRAWAL_COLUMNS " FROM withdrawals WHERE account_id = $1::bigint ORDER BY gcount"},
    {"prune_nonces", "DELETE FROM nonces WHERE ts < $1::bigint"},
    {"find_answer", "SELECT path, body FROM answers WHERE account_id = $1::bigint AND request_id = $2"},
    {"insert_answer",
     "INSERT INTO answers(account_id, request_id, path, body, created_ms) VALUES($1,$2,$3,$4,$5)"},
    {"prune_answers", "DELETE FROM answers WHERE created_ms < $1::bigint"},
};

// Query results, cleared on every path out.
class Result {
public:
    explicit Result(PGresult* r) : r(r) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int Rows() const { return PQntuples(r); }
    int64_t Int(int row, int col) const { return std::strtoll(PQgetvalue(r, row, col), nullptr, 10); }
    int32_t Int32(int row, int col) const { return static_cast<int32_t>(Int(row, col)); }
    std::string Text(int row, int col) const
    {
        return std::string(PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)));
    }
    int64_t Changed() const { return std::strtoll(PQcmdTuples(r), nullptr, 10); }
    ExecStatusType Status() const { return PQresultStatus(r); }
    std::string Error() const { return PQresultErrorMessage(r); }

    // One row, as the shared row decoders read it.
    class Row {
    public:
        Row(const Result& r, int row) : r(r), row(row) {}
        int64_t Int(int col) const { return r.Int(row, col); }
        int32_t Int32(int col) const { return r.Int32(row, col); }
        std::string Text(int col) const { return r.Text(row, col); }

    private:
        const Result& r;
        int row;
    };
    Row At(int row) const { return Row(*this, row); }

private:
    PGresult* r;
};

// Parameters as texts (the protocol's text format), built in call order.
class Params {
public:
    Params& Add(int64_t v)
    {
        values.push_back(std::to_string(v));
        return *this;
    }
    Params& Add(const std::string& v)
    {
        values.push_back(v);
        return *this;
    }
    std::vector<const char*> Pointers() const
    {
        std::vector<const char*> p;
        for (const auto& v : values)
            p.push_back(v.c_str());
        return p;
    }
    int Count() const { return static_cast<int>(values.size()); }

private:
    std::vector<std::string> values;
};

// One connection with its prepared statements; a unit of work runs on it as one transaction.
class Connection final : public StoreTx {
public:
    explicit Connection(const std::string& uri)
    {
        conn = PQconnectdb(uri.c_str());
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            std::string err = conn ? PQerrorMessage(conn) : "out of memory";
            PQfinish(conn);
            conn = nullptr;
            while (!err.empty() && (err.back() == '\n' || err.back() == ' '))
                err.pop_back();
            throw std::runtime_error("cannot connect to PostgreSQL: " + err);
        }
        // Notices ("already exists, skipping") are no news for the server's log.
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
        Command("SET synchronous_commit = on");
    }
    ~Connection() override { PQfinish(conn); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Prepares the statements (once the tables exist).
    void Prepare()
    {
        for (const auto& st : kStatements) {
            Result r(PQprepare(conn, st.name, st.sql, 0, nullptr));
            Check(r, PGRES_COMMAND_OK, st.name);
        }
    }

    bool Broken() const { return poisoned || PQstatus(conn) != CONNECTION_OK; }

    // Runs a unit in a transaction; false when it failed or its commit did. The transaction
    // begins with the unit's first statement, sent together with it (one round trip less); a
    // unit that never touches the store needs none.
    bool Run(Unit& unit)
    {
        begun = false;
        bool done = false;
        try {
            done = unit(*this);
        } catch (const std::exception&) {
            done = false;
        }
        if (!begun)
            return done;
        if (!done) {
            TryCommand("ROLLBACK");
            return false;
        }
        // COMMIT answers only once the transaction is durable (synchronous_commit on).
        if (!TryCommand("COMMIT")) {
            TryCommand("ROLLBACK");
            return false;
        }
        return true;
    }

    void Command(const char* sql)
    {
        Result r(PQexec(conn, sql));
        Check(r, r.Status() == PGRES_TUPLES_OK ? PGRES_TUPLES_OK : PGRES_COMMAND_OK, sql);
    }

    bool ClaimNonce(const std::string& nonce, int64_t ts) override
    {
        return Exec("claim_nonce", Params().Add(ts).Add(nonce), PGRES_COMMAND_OK)->Changed() == 1;
    }
    // Both statements in one round trip (with the BEGIN, when this starts the unit).
    Claimed FindByTokenHashAndClaimNonce(const std::string& tokenHash, const std::string& nonce, int64_t ts) override
    {
        Params find, claim;
        find.Add(tokenHash);
        claim.Add(ts).Add(nonce);
        auto r = Pipeline({{"find_by_token", &find, PGRES_TUPLES_OK}, {"claim_nonce", &claim, PGRES_COMMAND_OK}});
        Claimed c;
        if (r[0]->Rows() > 0)
            c.account = ReadAccount(r[0]->At(0));
        c.fresh = r[1]->Changed() == 1;
        return c;
    }
    std::optional<Account> FindByTokenHash(const std::string& tokenHash) override
    {
        auto r = Exec("find_by_token", Params().Add(tokenHash), PGRES_TUPLES_OK);
        if (r->Rows() == 0)
            return std::nullopt;
        return ReadAccount(r->At(0));
    }
    std::optional<Account> FindById(int64_t id) override
    {
        auto r = Exec("find_by_id", Params().Add(id), PGRES_TUPLES_OK);
        if (r->Rows() == 0)
            return std::nullopt;
        return ReadAccount(r->At(0));
    }
    int64_t Insert(const Account& a, const std::string& tokenHash) override
    {
        Params p;
        PutAccountInsert(a, tokenHash, [&](const auto& v) { p.Add(v); });
        auto r = Exec("insert_account", p, PGRES_TUPLES_OK);
        if (r->Rows() != 1)
            throw std::runtime_error("insert_account returned no id");
        return r->Int(0, 0);
    }
    bool Update(const Account& b, const Account& a) override
    {
        Params p;
        PutAccountUpdate(b, a, [&](const auto& v) { p.Add(v); });
        return Exec("update_account", p, PGRES_COMMAND_OK)->Changed() == 1;
    }
    void InsertWithdrawal(const Withdrawal& w) override
    {
        Params p;
        PutWithdrawal(w, [&](const auto& v) { p.Add(v); });
        Exec("insert_withdrawal", p, PGRES_COMMAND_OK);
    }
    std::optional<Withdrawal> FindWithdrawal(int64_t accountId, int32_t gcount) override
    {
        auto r = Exec("find_withdrawal", Params().Add(accountId).Add(gcount), PGRES_TUPLES_OK);
        if (r->Rows() == 0)
            return std::nullopt;
        return ReadWithdrawal(r->At(0));
    }
    std::vector<Withdrawal> Withdrawals(int64_t accountId) override
    {
        auto r = Exec("list_withdrawals", Params().Add(accountId), PGRES_TUPLES_OK);
        std::vector<Withdrawal> out;
        for (int i = 0; i < r->Rows(); ++i)
            out.push_back(ReadWithdrawal(r->At(i)));
        return out;
    }
    std::optional<StoredAnswer> FindAnswer(int64_t accountId, const std::string& requestId) override
    {
        auto r = Exec("find_answer", Params().Add(accountId).Add(requestId), PGRES_TUPLES_OK);
        if (r->Rows() == 0)
            return std::nullopt;
        return StoredAnswer{r->Text(0, 0), r->Text(0, 1)};
    }
    void InsertAnswer(int64_t accountId, const std::string& requestId, const StoredAnswer& a,
                      int64_t createdMs) override
    {
        Exec("insert_answer", Params().Add(accountId).Add(requestId).Add(a.path).Add(a.body).Add(createdMs),
             PGRES_COMMAND_OK);
    }
    void PruneNonces(int64_t beforeMs) override { Exec("prune_nonces", Params().Add(beforeMs), PGRES_COMMAND_OK); }
    void PruneAnswers(int64_t beforeMs) override { Exec("prune_answers", Params().Add(beforeMs), PGRES_COMMAND_OK); }

private:
    std::unique_ptr<Result> Exec(const char* name, const Params& p, ExecStatusType want)
    {
        if (!begun)
            return std::move(Pipeline({{name, &p, want}})[0]);
        const auto ptrs = p.Pointers();
        auto r = std::make_unique<Result>(PQexecPrepared(conn, name, p.Count(), ptrs.data(), nullptr, nullptr, 0));
        Check(*r, want, name);
        return r;
    }

    // Prepared statements sent at once and answered in order (libpq's pipeline mode), after a
    // BEGIN when the unit's transaction has not begun yet. A connection whose pipeline went wrong
    // is not used again.
    struct Call {
        const char* name;
        const Params* params;
        ExecStatusType want;
    };
    std::vector<std::unique_ptr<Result>> Pipeline(std::initializer_list<Call> calls)
    {
        const bool withBegin = !begun;
        begun = true;
        if (PQenterPipelineMode(conn) != 1)
            throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
        bool sent = !withBegin || PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        for (const Call& c : calls) {
            if (!sent)
                break;
            const auto ptrs = c.params->Pointers();
            sent = PQsendQueryPrepared(conn, c.name, c.params->Count(), ptrs.data(), nullptr, nullptr, 0) == 1;
        }
        if (!sent || PQpipelineSync(conn) != 1) {
            poisoned = true;
            throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
        }
        // One result and a null per statement, then the sync.
        auto next = [&]() -> std::unique_ptr<Result> {
            PGresult* r = PQgetResult(conn);
            if (!r) {
                poisoned = true;
                throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
            }
            auto out = std::make_unique<Result>(r);
            if (out->Status() != PGRES_PIPELINE_SYNC && PQgetResult(conn) != nullptr) {
                poisoned = true;
                throw std::runtime_error("pipeline: more than one result");
            }
            return out;
        };
        std::unique_ptr<Result> begin;
        if (withBegin)
            begin = next();
        std::vector<std::unique_ptr<Result>> results;
        for (size_t i = 0; i < calls.size(); ++i)
            results.push_back(next());
        if (next()->Status() != PGRES_PIPELINE_SYNC || PQexitPipelineMode(conn) != 1) {
            poisoned = true;
            throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
        }
        if (begin)
            Check(*begin, PGRES_COMMAND_OK, "BEGIN");
        size_t i = 0;
        for (const Call& c : calls)
            Check(*results[i++], c.want, c.name);
        return results;
    }
    bool TryCommand(const char* sql)
    {
        Result r(PQexec(conn, sql));
        return r.Status() == PGRES_COMMAND_OK;
    }
    void Check(const Result& r, ExecStatusType want, const char* what)
    {
        if (r.Status() != want) {
            std::string err = r.Error();
            if (err.empty())
                err = PQerrorMessage(conn);
            while (!err.empty() && (err.back() == '\n' || err.back() == ' '))
                err.pop_back();
            throw std::runtime_error(std::string(what) + ": " + err);
        }
    }

    PGconn* conn = nullptr;
    bool begun = false;     // the unit's transaction
    bool poisoned = false;  // a pipeline left the connection in an unknown state
};

class PostgresStore final : public Store {
public:
    PostgresStore(const std::string& uri, size_t connections) : uri(uri), size(connections < 1 ? 1 : connections)
    {
        // Several processes may start at once: one creates the tables while the others wait.
        {
            Connection c(uri);
            c.Command("BEGIN");
            c.Command("SELECT pg_advisory_xact_lock(7051)");
            c.Command(kSchema);
            c.Command("COMMIT");
        }
        for (size_t i = 0; i < size; ++i)
            idle.push_back(Connect());
    }

    size_t Threads() const override { return size; }
    bool SharesCommits() const override { return false; }

    // Each unit in a transaction of its own: one unit's failure never undoes another's.
    bool RunUnits(const std::vector<Unit*>& units, std::vector<bool>& ok) override
    {
        ok.assign(units.size(), false);
        auto c = Take();
        if (!c)
            return false;
        for (size_t i = 0; i < units.size(); ++i)
            ok[i] = c->Run(*units[i]);
        Give(std::move(c));
        return true;
    }

private:
    // A connection of the pool; a broken one is replaced (nullptr while the server is away).
    std::unique_ptr<Connection> Take()
    {
        std::unique_ptr<Connection> c;
        {
            std::unique_lock<std::mutex> lock(mutex);
            available.wait(lock, [&] { return !idle.empty() || out < size; });
            if (!idle.empty()) {
                c = std::move(idle.back());
                idle.pop_back();
            }
            ++out;
        }
        if (c && !c->Broken())
            return c;
        try {
            return Connect();
        } catch (const std::exception&) {
            std::lock_guard<std::mutex> lock(mutex);
            --out;
            available.notify_one();
            return nullptr;
        }
    }
    std::unique_ptr<Connection> Connect() const
    {
        auto c = std::make_unique<Connection>(uri);
        c->Prepare();
        return c;
    }
    void Give(std::unique_ptr<Connection> c)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            --out;
            idle.push_back(std::move(c));
        }
        available.notify_one();
    }

    std::string uri;
    size_t size;
    std::mutex mutex;
    std::condition_variable available;
    std::vector<std::unique_ptr<Connection>> idle;
    size_t out = 0;  // connections taken
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& uri, size_t connections)
{
    return std::make_unique<PostgresStore>(uri, connections);
}

bool IsPostgresUri(const std::string& db)
{
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> OpenStore(const std::string& db, size_t connections)
{
    if (IsPostgresUri(db))
        return OpenPostgresStore(db, connections);
    return OpenSqliteStore(db);
}

std::string RedactedDb(const std::string& db)
{
    if (!IsPostgresUri(db))
        return db;
    // scheme://user:password@host… → scheme://user@host…; a password=… parameter likewise.
    std::string out = db;
    const size_t start = out.find("://") + 3;
    const size_t at = out.find('@', start);
    const size_t slash = out.find('/', start);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const size_t colon = out.find(':', start);
        if (colon != std::string::npos && colon < at)
            out.erase(colon, at - colon);
    }
    for (size_t p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        size_t end = out.find('&', p);
        out.replace(p + 9, (end == std::string::npos ? out.size() : end) - (p + 9), "***");
    }
    return out;
}

}  // namespace server
