// The SQLite store. One connection, used by the store's thread only, in WAL mode. A commit only
// writes the log (synchronous=NORMAL); flush threads of the store then fdatasync the log file and
// report the commit durable after that. A flush covers every commit made before it began, several
// may be under way at once, and the writer goes on with the next commit meanwhile, so requests
// share flushes and never wait behind the disk for their turn at the database. Checkpoints sync
// the log and the database themselves (NORMAL does that). Writes begin IMMEDIATE so a second
// server process on the same file waits for the lock instead of failing half-way.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "Store.h"
#include "StoreRows.h"

namespace server {
namespace {

class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db(db)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Reset()
    {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        n = 0;
        return *this;
    }
    Stmt& Bind(int64_t v)
    {
        sqlite3_bind_int64(s, ++n, v);
        return *this;
    }
    Stmt& Bind(const std::string& v)
    {
        sqlite3_bind_text(s, ++n, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True when a row is ready, false when done; throws on error.
    bool Step()
    {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        std::string err = sqlite3_errmsg(db);
        sqlite3_reset(s);
        throw std::runtime_error("step: " + err);
    }
    int64_t Int(int col) const { return sqlite3_column_int64(s, col); }
    int32_t Int32(int col) const { return static_cast<int32_t>(sqlite3_column_int64(s, col)); }
    std::string Text(int col) const
    {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
    }

private:
    sqlite3* db;
    sqlite3_stmt* s = nullptr;
    int n = 0;
};

const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  token_hash TEXT NOT NULL UNIQUE,
  rev INTEGER NOT NULL DEFAULT 0,
  country TEXT NOT NULL,
  version TEXT NOT NULL,
  n1 INTEGER NOT NULL,
  created_ms INTEGER NOT NULL,
  level INTEGER NOT NULL CHECK(level >= 1 AND level <= 2147483647),
  usd INTEGER NOT NULL CHECK(usd >= 0 AND usd <= 2147483647),
  coins INTEGER NOT NULL CHECK(coins >= 0 AND coins <= 2147483647),
  strength INTEGER NOT NULL CHECK(strength >= 0 AND strength <= 2147483647),
  strength_base_ms INTEGER NOT NULL,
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
-- Keyed by the request's "Ts" first: new rows land at the end of the tree (few pages written per
-- commit) and old ones are pruned by range.
CREATE TABLE IF NOT EXISTS nonces(
  ts INTEGER NOT NULL,
  nonce TEXT NOT NULL,
  PRIMARY KEY(ts, nonce)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS withdrawals(
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  gcount INTEGER NOT NULL,
  amount INTEGER NOT NULL CHECK(amount > 0),
  account TEXT NOT NULL,
  account_name TEXT NOT NULL,
  email TEXT NOT NULL,
  account_company TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  status TEXT NOT NULL,
  PRIMARY KEY(account_id, gcount)
);
-- The answers of value-changing requests that carried a request id, for their retries.
CREATE TABLE IF NOT EXISTS answers(
  account_id INTEGER NOT NULL,
  request_id TEXT NOT NULL,
  path TEXT NOT NULL,
  body TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY(account_id, request_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS answers_by_age ON answers(created_ms);
)SQL";

// The single row a statement answers with, decoded; none when it answers with none.
template <class Read>
auto OneRow(Stmt& s, Read read) -> std::optional<decltype(read(s))>
{
    if (!s.Step())
        return std::nullopt;
    auto row = read(s);
    s.Reset();
    return row;
}

class SqliteStore final : public Store, private StoreTx {
public:
    explicit SqliteStore(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string err = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw std::runtime_error("cannot open " + path + ": " + err);
        }
        try {
            sqlite3_busy_timeout(db, 5000);
            Exec("PRAGMA journal_mode=WAL");
            // Commits are made durable by the flush threads (below), not inside the commit.
            Exec("PRAGMA synchronous=NORMAL");
            Exec("PRAGMA foreign_keys=ON");
            // Checkpoints run on a thread of their own, never inside a request's commit.
            Exec("PRAGMA wal_autocheckpoint=0");
            Exec("PRAGMA journal_size_limit=8388608");
            Exec(kSchema);
            Prepare();
            // The log as SQLite names it (nothing to flush for a database with no file).
            const sqlite3_filename main = sqlite3_db_filename(db, "main");
            if (main && *main) {
                walPath = sqlite3_filename_wal(main);
                OpenLog();
            }
        } catch (...) {
            Finalize();
            throw;
        }
        checkpointer = std::thread([this, path] { Checkpoints(path); });
        for (int i = 0; i < kFlushThreads; ++i)
            flushers.emplace_back([this] { Flushes(); });
    }
    ~SqliteStore() override
    {
        {
            std::lock_guard<std::mutex> lock(flushMutex);
            flushStopping = true;
        }
        flushWake.notify_all();
        for (auto& t : flushers)
            t.join();  // every commit made is reported first
        {
            std::lock_guard<std::mutex> lock(checkpointMutex);
            stopping = true;
        }
        checkpointWake.notify_all();
        checkpointer.join();
        Finalize();
    }

    bool RunUnits(const std::vector<Unit*>& units, std::vector<bool>& ok) override
    {
        std::mutex m;
        std::condition_variable cv;
        bool reported = false, durable = false;
        if (!RunUnitsThen(units, ok, [&](bool d) {
                std::lock_guard<std::mutex> lock(m);
                durable = d;
                reported = true;
                cv.notify_one();
            }))
            return false;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return reported; });
        if (!durable)
            ok.assign(units.size(), false);
        return durable;
    }

    bool RunUnitsThen(const std::vector<Unit*>& units, std::vector<bool>& ok,
                      std::function<void(bool)> durable) override
    {
        ok.assign(units.size(), false);
        if (failed.load() || !Commit(units, ok))
            return false;
        {
            std::lock_guard<std::mutex> lock(flushMutex);
            waitingForFlush.push_back(std::move(durable));
        }
        flushWake.notify_one();
        return true;
    }

private:
    // How many flushes of the log may be under way at once: the disk takes overlapping flushes
    // in far less time each than one after the other.
    static constexpr int kFlushThreads = 4;
    // Log frames (pages) after which a checkpoint makes the log start again (about 4 MB).
    static constexpr int kRestartLogFrames = 1000;

    // The units in one transaction, each inside a savepoint of its own. Not yet durable.
    bool Commit(const std::vector<Unit*>& units, std::vector<bool>& ok)
    {
        if (!Try(*begin))
            return false;
        for (size_t i = 0; i < units.size(); ++i) {
            if (!Try(*savepoint)) {
                Try(*rollback);
                ok.assign(units.size(), false);
                return false;
            }
            bool done = false;
            try {
                done = (*units[i])(*this);
            } catch (const std::exception&) {
                done = false;
            }
            if (!done)
                Try(*rollbackToSavepoint);
            Try(*release);
            ok[i] = done;
        }
        if (!Try(*commit)) {
            Try(*rollback);
            ok.assign(units.size(), false);
            return false;
        }
        return true;
    }

    // The log file, open for flushing. Reopened (and its folder synced, so that its name is on
    // the disk too) if it was ever replaced; an old one stays open while a flush still uses it.
    struct LogFile {
        int fd = -1;
        ~LogFile()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    std::shared_ptr<LogFile> OpenLog()
    {
        auto f = std::make_shared<LogFile>();
        f->fd = ::open(walPath.c_str(), O_RDWR | O_CLOEXEC);
        if (f->fd < 0)
            throw std::runtime_error("cannot open " + walPath + ": " + std::strerror(errno));
        std::string folder = std::filesystem::path(walPath).parent_path().string();
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0)
            ::close(dir);
        if (!synced)
            throw std::runtime_error("cannot sync the folder of " + walPath);
        std::lock_guard<std::mutex> lock(logMutex);
        log = f;
        return f;
    }

    // Puts every commit made so far on the disk. Once a flush fails nothing is trusted again: the
    // kernel may have dropped the pages it could not write.
    bool FlushLog()
    {
        if (failed.load())
            return false;
        std::shared_ptr<LogFile> f;
        {
            std::lock_guard<std::mutex> lock(logMutex);
            f = log;
        }
        if (!f)
            return true;  // no file: nothing to put on a disk
        try {
            struct stat st {};
            if (::fstat(f->fd, &st) != 0 || st.st_nlink == 0)
                f = OpenLog();
        } catch (const std::exception&) {
            failed = true;
            return false;
        }
        int rc;
        do
            rc = ::fdatasync(f->fd);
        while (rc != 0 && errno == EINTR);
        if (rc != 0)
            failed = true;
        return rc == 0;
    }

    void Flushes()
    {
        std::vector<std::function<void(bool)>> mine;
        std::unique_lock<std::mutex> lock(flushMutex);
        for (;;) {
            flushWake.wait(lock, [&] { return flushStopping || !waitingForFlush.empty(); });
            if (waitingForFlush.empty())
                return;
            mine.clear();
            mine.swap(waitingForFlush);
            lock.unlock();
            const bool ok = FlushLog();
            for (auto& report : mine)
                report(ok);
            lock.lock();
        }
    }

    bool ClaimNonce(const std::string& nonce, int64_t ts) override
    {
        insertNonce->Reset().Bind(ts).Bind(nonce).Step();
        return sqlite3_changes(db) == 1;
    }

    std::optional<Account> FindByTokenHash(const std::string& tokenHash) override
    {
        return OneRow(findByToken->Reset().Bind(tokenHash), ReadAccount<Stmt>);
    }

    std::optional<Account> FindById(int64_t id) override
    {
        return OneRow(findById->Reset().Bind(id), ReadAccount<Stmt>);
    }

    int64_t Insert(const Account& a, const std::string& tokenHash) override
    {
        Stmt& s = insertAccount->Reset();
        PutAccountInsert(a, tokenHash, [&](const auto& v) { s.Bind(v); });
        s.Step();
        return sqlite3_last_insert_rowid(db);
    }

    bool Update(const Account& b, const Account& a) override
    {
        Stmt& s = updateAccount->Reset();
        PutAccountUpdate(b, a, [&](const auto& v) { s.Bind(v); });
        s.Step();
        return sqlite3_changes(db) == 1;
    }

    void InsertWithdrawal(const Withdrawal& w) override
    {
        Stmt& s = insertWithdrawal->Reset();
        PutWithdrawal(w, [&](const auto& v) { s.Bind(v); });
        s.Step();
    }

    std::optional<Withdrawal> FindWithdrawal(int64_t accountId, int32_t gcount) override
    {
        return OneRow(findWithdrawal->Reset().Bind(accountId).Bind(gcount), ReadWithdrawal<Stmt>);
    }

    std::vector<Withdrawal> Withdrawals(int64_t accountId) override
    {
        std::vector<Withdrawal> out;
        Stmt& s = listWithdrawals->Reset().Bind(accountId);
        while (s.Step())
            out.push_back(ReadWithdrawal(s));
        return out;
    }

    void PruneNonces(int64_t beforeMs) override { pruneNonces->Reset().Bind(beforeMs).Step(); }

    std::optional<StoredAnswer> FindAnswer(int64_t accountId, const std::string& requestId) override
    {
        return OneRow(findAnswer->Reset().Bind(accountId).Bind(requestId),
                      [](const Stmt& s) { return StoredAnswer{s.Text(0), s.Text(1)}; });
    }

    void InsertAnswer(int64_t accountId, const std::string& requestId, const StoredAnswer& a,
                      int64_t createdMs) override
    {
        insertAnswer->Reset().Bind(accountId).Bind(requestId).Bind(a.path).Bind(a.body).Bind(createdMs).Step();
    }

    void PruneAnswers(int64_t beforeMs) override { pruneAnswers->Reset().Bind(beforeMs).Step(); }

    void Prepare()
    {
        begin = std::make_unique<Stmt>(db, "BEGIN IMMEDIATE");
        savepoint = std::make_unique<Stmt>(db, "SAVEPOINT unit");
        rollbackToSavepoint = std::make_unique<Stmt>(db, "ROLLBACK TO unit");
        release = std::make_unique<Stmt>(db, "RELEASE unit");
        commit = std::make_unique<Stmt>(db, "COMMIT");
        rollback = std::make_unique<Stmt>(db, "ROLLBACK");
        insertNonce = std::make_unique<Stmt>(db, "INSERT OR IGNORE INTO nonces(ts, nonce) VALUES(?, ?)");
        findByToken =
            std::make_unique<Stmt>(db, "SELECT " VOSSIK_ACCOUNT_COLUMNS " FROM accounts WHERE token_hash = ?");
        findById = std::make_unique<Stmt>(db, "SELECT " VOSSIK_ACCOUNT_COLUMNS " FROM accounts WHERE id = ?");
        insertAccount = std::make_unique<Stmt>(db, "INSERT INTO accounts(" VOSSIK_ACCOUNT_INSERT_COLUMNS
                                                   ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // Balances move by differences and only while none would leave 0 … 2^31-1.
        updateAccount = std::make_unique<Stmt>(
            db,
            "UPDATE accounts SET usd = usd + ?1, coins = coins + ?2, strength = strength + ?3, version = ?4, "
            "level = ?5, strength_base_ms = ?6, ad_day = ?7, ad_left = ?8, spin_day = ?9, spin_left = ?10, "
            "spin_id = ?11, spin_index = ?12, spin_amount = ?13, last_login_day = ?14, login_days = ?15, "
            "gcount = ?16, interstitials = ?17, rev = rev + 1 "
            "WHERE id = ?18 AND rev = ?19 AND usd + ?1 BETWEEN 0 AND 2147483647 "
            "AND coins + ?2 BETWEEN 0 AND 2147483647 AND strength + ?3 BETWEEN 0 AND 2147483647");
        insertWithdrawal = std::make_unique<Stmt>(
            db, "INSERT INTO withdrawals(" VOSSIK_WITHDRAWAL_COLUMNS ") VALUES(?,?,?,?,?,?,?,?,?)");
        findWithdrawal = std::make_unique<Stmt>(
            db,
            "SELECT " VOSSIK_WITHDRAWAL_COLUMNS " FROM withdrawals WHERE account_id = ? AND gcount = ?");
        listWithdrawals = std::make_unique<Stmt>(
            db,
            "SELECT " VOSSIK_WITHDRAWAL_COLUMNS " FROM withdrawals WHERE account_id = ? ORDER BY gcount");
        pruneNonces = std::make_unique<Stmt>(db, "DELETE FROM nonces WHERE ts < ?");
        findAnswer = std::make_unique<Stmt>(db, "SELECT path, body FROM answers WHERE account_id = ? AND request_id = ?");
        insertAnswer = std::make_unique<Stmt>(
            db, "INSERT INTO answers(account_id, request_id, path, body, created_ms) VALUES(?,?,?,?,?)");
        pruneAnswers = std::make_unique<Stmt>(db, "DELETE FROM answers WHERE created_ms < ?");
    }

    // Copies committed pages from the log into the database a few times a second, without
    // blocking the writer (passive), so the log stays short.
    void Checkpoints(const std::string& path)
    {
        sqlite3* c = nullptr;
        if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(c);
            c = nullptr;
        }
        // A checkpoint syncs the log before copying it and the database after.
        if (c && sqlite3_exec(c, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(c);
            c = nullptr;
        }
        if (c)
            sqlite3_busy_timeout(c, 200);
        std::unique_lock<std::mutex> lock(checkpointMutex);
        while (!stopping) {
            checkpointWake.wait_for(lock, std::chrono::milliseconds(250));
            if (!c || stopping)
                continue;
            int frames = 0, copied = 0;
            sqlite3_wal_checkpoint_v2(c, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
            // Under a steady stream of commits a passive checkpoint never catches up with the
            // writer, so the log is never started again from its beginning and keeps growing:
            // every flush of a growing file also waits for the file system's journal. Past a
            // few megabytes the writer waits once for the rest to be copied, and the log is
            // then reused in place.
            if (frames > kRestartLogFrames)
                sqlite3_wal_checkpoint_v2(c, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        }
        if (c)
            sqlite3_wal_checkpoint_v2(c, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_close(c);
    }

    void Finalize()
    {
        begin.reset();
        savepoint.reset();
        rollbackToSavepoint.reset();
        release.reset();
        commit.reset();
        rollback.reset();
        insertNonce.reset();
        findByToken.reset();
        findById.reset();
        insertAccount.reset();
        updateAccount.reset();
        insertWithdrawal.reset();
        findWithdrawal.reset();
        listWithdrawals.reset();
        pruneNonces.reset();
        findAnswer.reset();
        insertAnswer.reset();
        pruneAnswers.reset();
        if (db)
            sqlite3_close(db);
        db = nullptr;
    }

    void Exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string e = err ? err : "error";
            sqlite3_free(err);
            throw std::runtime_error(e);
        }
    }
    bool Try(Stmt& st)
    {
        try {
            st.Reset().Step();
            st.Reset();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    sqlite3* db = nullptr;
    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWake;
    bool stopping = false;
    std::string walPath;
    std::mutex logMutex;
    std::shared_ptr<LogFile> log;
    std::atomic<bool> failed{false};
    std::mutex flushMutex;
    std::condition_variable flushWake;
    std::vector<std::function<void(bool)>> waitingForFlush;
    bool flushStopping = false;
    std::vector<std::thread> flushers;
    std::unique_ptr<Stmt> begin, savepoint, rollbackToSavepoint, release, commit, rollback;
    std::unique_ptr<Stmt> insertNonce, findByToken, findById, insertAccount, updateAccount, insertWithdrawal,
        findWithdrawal, listWithdrawals, pruneNonces, findAnswer, insertAnswer, pruneAnswers;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace server
