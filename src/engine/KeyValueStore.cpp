/*
 * Keeps typed values in one SQLite table and decides, while opening, what becomes of a file it
 * cannot use. The constructor tries a writable open through OpenAt and Verify, then falls back by
 * outcome: read-only or in memory for a passing condition, a renamed file and a fresh store for a
 * damaged one. Once open, the typed getters go through Get and the typed setters through Set,
 * sharing one connection and its prepared statements. A failed set or batch commit reaches
 * WriteFailed, which latches the failure and tells the handler once. Close must run between open
 * attempts, since OpenAt overwrites db.
 */
#include "engine/KeyValueStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {
// kind tells which value column counts. WITHOUT ROWID keeps the rows in the key's own tree, so a
// lookup by key is one search.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID";
constexpr int kUserVersion = 0x564B5631;  // marks the file as ours

// Local time to the second, so two calls within one second give the same text; the constructor
// adds a counter when that name is taken.
std::string Stamp()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}
}  // namespace

KeyValueStore::KeyValueStore(std::string p) : path(std::move(p))
{
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder. An error here is not checked,
    // because the open below then fails and reports it.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);

    std::string err;
    const Outcome first = OpenAt(path, true, err);
    // Taken now because the fallback opens below overwrite lastCode.
    const bool lockedElsewhere = lastCode == SQLITE_BUSY || lastCode == SQLITE_LOCKED;
    if (first == Outcome::Opened)
        return;
    Close();
    if (first == Outcome::Unavailable) {
        // Full disk, a lock held elsewhere, no permission: the file is fine, so it stays as it is.
        problem = "store " + path + " cannot be opened for writing (" + err + "); the file is kept as it is";
        // On a missing file file_size returns the largest value, which is above 0, so ec has to be
        // checked as well; it is read after the call has set it.
        const bool hasData = std::filesystem::file_size(path, ec) > 0 && !ec;
        if (hasData) {
            std::string roErr;
            // An immutable open ignores locks, so it is not tried when another process holds one
            // and may be changing the file.
            if (OpenAt(path, false, roErr) == Outcome::Opened || (!lockedElsewhere && OpenImmutable(roErr))) {
                durable = false;
                problem += "; it is open read-only and progress made now is not saved";
            } else {
                Close();
                unreadable = true;
                problem += "; it cannot be read either (" + roErr + ")";
            }
        } else if (OpenAt(":memory:", true, err) == Outcome::Opened) {
            // Nothing to lose: play on from memory, and say that nothing is saved.
            durable = false;
            problem += "; playing on without saving";
        } else {
            Close();
        }
        // WriteFailed returns early on a store that is not durable, so the reason for the handler
        // is recorded here.
        writeProblem = problem;
        Log::Error(problem);
        return;
    }
    // Damaged or foreign: keep the file as it is, under another name, and start empty.
    problem = "store " + path + " is damaged (" + err + ")";
    if (std::filesystem::exists(path, ec)) {
        std::string aside = path + ".damaged-" + Stamp();
        // A rename replaces an existing target without asking, so the loop looks for a free name:
        // first the stamp alone, then the stamp with -1, -2 and so on.
        for (int n = 1; std::filesystem::exists(aside, ec); ++n)
            aside = path + ".damaged-" + Stamp() + "-" + std::to_string(n);
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            problem += "; could not move it aside: " + ec.message();
            // With the damaged file still at path, a new store cannot be started there, so the
            // constructor ends with db null.
            unreadable = true;
            Log::Error(problem);
            return;
        }
        // The journal files belong to the database just moved: they follow it under the same new
        // name, and the fresh store does not meet a journal that is not its own.
        for (const char* suffix : {"-wal", "-shm"}) {
            if (std::filesystem::exists(path + suffix, ec))
                std::filesystem::rename(path + suffix, aside + suffix, ec);
        }
        setAside = aside;
        problem += "; kept as " + aside + ", starting with an empty store";
    }
    Log::Error(problem);
    if (OpenAt(path, true, err) != Outcome::Opened) {
        problem += "; a new store could not be created either (" + err + ")";
        Log::Error(problem);
        Close();
    }
}

KeyValueStore::~KeyValueStore() { Close(); }

// Can be called repeatedly and after a failed open: finalizing a null statement does nothing, and
// the pointers are nulled afterwards. SQLite usually hands back a connection even when opening
// fails, so that one is released here too.
void KeyValueStore::Close()
{
    sqlite3_finalize(getStmt);
    sqlite3_finalize(setStmt);
    sqlite3_finalize(delStmt);
    getStmt = setStmt = delStmt = nullptr;
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

namespace {
// Only the database's own verdict makes a file damaged; anything else passes.
bool SaysCorrupt(int rc)
{
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xFF is 11, SQLITE_CORRUPT.
    rc &= 0xFF;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}
}  // namespace

bool KeyValueStore::OpenImmutable(std::string& err)
{
    // A read-only open of a journaled store needs its shared-memory file; on a full disk that
    // cannot be made. When the journal holds nothing, the main file alone is the whole truth.
    Close();
    std::error_code ec;
    // A missing journal sets ec and counts as empty. One with content may hold commits the main
    // file lacks, and an immutable open would not see them.
    if (std::filesystem::file_size(path + "-wal", ec) > 0 && !ec)
        return false;
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(path, ec).string()) {
        // These characters have a meaning of their own in a URI, so they are percent-encoded:
        // "a#b" becomes "a%23b". The buffer holds the percent sign, two digits and the terminator.
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    // immutable=1 makes SQLite skip locking and the shared-memory file, on the promise that nobody
    // changes the database meanwhile.
    uri += "?immutable=1";
    if (OpenAt(uri, false, err) == Outcome::Opened)
        return true;
    Close();
    return false;
}

// On failure db may still hold a connection, which the caller has to Close before the next
// attempt. SQLite opens files lazily, so much of what can be wrong with one only shows in Verify.
KeyValueStore::Outcome KeyValueStore::OpenAt(const std::string& p, bool writable, std::string& err)
{
    const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(p.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        lastCode = rc & 0xFF;
        // db is null when SQLite could not even allocate the connection; the text then comes from
        // the code alone.
        err = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return SaysCorrupt(rc) ? Outcome::Corrupt : Outcome::Unavailable;
    }
    sqlite3_extended_result_codes(db, 1);
    // A lock held by another connection is waited for up to 2 seconds before SQLITE_BUSY comes
    // back.
    sqlite3_busy_timeout(db, 2000);
    return Verify(writable, err);
}

// Checks come first and writes last: page integrity, then ownership, then journal mode and schema,
// then the prepared statements. A file judged damaged or foreign is therefore left before any of
// the statements that would change it.
KeyValueStore::Outcome KeyValueStore::Verify(bool writable, std::string& err)
{
    auto failed = [&](int rc, const char* msg) {
        lastCode = rc & 0xFF;
        err = msg ? msg : sqlite3_errmsg(db);
        return SaysCorrupt(rc) ? Outcome::Corrupt : Outcome::Unavailable;
    };
    // Empty means success, so callers return the outcome only when there is one. The message is
    // copied into err by failed before it is freed.
    auto exec = [&](const char* sql) -> std::optional<Outcome> {
        char* msg = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
        if (rc == SQLITE_OK)
            return std::nullopt;
        std::optional<Outcome> o = failed(rc, msg);
        sqlite3_free(msg);
        return o;
    };
    // quick_check reads every page, so a damaged file shows itself here.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return failed(rc, nullptr);
    rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(st);
        return failed(rc, nullptr);
    }
    // A healthy database gives the single row "ok", otherwise the rows describe problems, so the
    // first row is enough. The text belongs to the statement and must be compared before the
    // finalize.
    const unsigned char* verdict = sqlite3_column_text(st, 0);
    const bool healthy = verdict && std::string(reinterpret_cast<const char*>(verdict)) == "ok";
    sqlite3_finalize(st);
    if (!healthy) {
        err = "integrity check failed";
        return Outcome::Corrupt;
    }

    // A database of somebody else's (tables but not our mark) is foreign.
    int version = 0, tables = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        tables = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // An earlier build wrote the table before the mark, each in its own commit; a game killed
    // between them left our empty table unmarked. That file holds nothing to keep or to protect.
    auto unmarkedEmptyStore = [&] {
        // -1 stands for a query that failed, so a file that cannot be counted is not taken for an
        // empty one.
        int others = -1, rows = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name <> 'kv'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            others = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (others != 0)
            return false;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM kv", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return rows == 0;
    };
    if (tables > 0 && version != kUserVersion && !unmarkedEmptyStore()) {
        err = "not a vossik store";
        return Outcome::Corrupt;
    }
    if (writable) {
        // SQLite refuses to switch to WAL inside a transaction, so these run before BEGIN. FULL
        // syncs the journal at each commit, which is what makes a finished set survive a power
        // cut.
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"})
            if (auto o = exec(sql))
                return *o;
        if (version != kUserVersion) {
            // The table and the mark in one commit: a game killed in between leaves neither, so the
            // next start never finds an unmarked table of ours and takes it for somebody else's.
            const std::string mark = "PRAGMA user_version=" + std::to_string(kUserVersion);
            // BEGIN IMMEDIATE takes the write lock up front. In the unmarked empty store the table
            // already exists, so kSchema does nothing there and only the mark is added.
            for (const char* sql : {"BEGIN IMMEDIATE", kSchema, mark.c_str(), "COMMIT"})
                if (auto o = exec(sql)) {
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                    return *o;
                }
        }
    } else if (tables == 0) {
        // A read-only open cannot create the table, so the statements below would have nothing to
        // refer to.
        err = "the file holds no store yet";
        return Outcome::Unavailable;
    }
    // The order matches stmts below. Get reads the columns by position and Set binds ?1 to ?5 in
    // this order, so a change here has to be made there too.
    const char* sqls[] = {"SELECT kind, ival, fval, sval FROM kv WHERE key = ?1",
                          "INSERT INTO kv(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
                          "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, ival=excluded.ival, "
                          "fval=excluded.fval, sval=excluded.sval",
                          "DELETE FROM kv WHERE key = ?1"};
    sqlite3_stmt** stmts[] = {&getStmt, &setStmt, &delStmt};
    for (int i = 0; i < 3; ++i) {
        rc = sqlite3_prepare_v2(db, sqls[i], -1, stmts[i], nullptr);
        if (rc != SQLITE_OK)
            return failed(rc, nullptr);
    }
    return Outcome::Opened;
}

// Latches the first failure: nothing sets writeFailed back, so Writable() stays false and later
// failures return at once. The flag is set before the handler runs, which therefore already sees a
// store that is not writable.
void KeyValueStore::WriteFailed(const std::string& why)
{
    if (writeFailed || !durable)
        return;
    writeFailed = true;
    writeProblem = why;
    Log::Error("store " + path + " cannot be written: progress is not being saved (" + why + ")");
    if (onWriteFailure && !notified) {
        notified = true;
        onWriteFailure(writeProblem);
    }
}

void KeyValueStore::OnWriteFailure(std::function<void(const std::string&)> handler)
{
    onWriteFailure = std::move(handler);
    // Covers failures from before the handler was set, such as those in the constructor.
    // writeProblem is empty when a fresh store could not be created after a damaged one; problem
    // then has the reason.
    if (onWriteFailure && !Writable() && !notified) {
        notified = true;
        onWriteFailure(writeProblem.empty() ? problem : writeProblem);
    }
}

// Empty both for a missing key and for a failed read; only the latter is logged. Columns that are
// NULL read as 0 or an empty string.
std::optional<KeyValueStore::Row> KeyValueStore::Get(const std::string& key) const
{
    if (!db)
        return std::nullopt;
    sqlite3_reset(getStmt);
    sqlite3_bind_text(getStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Row> out;
    int rc = sqlite3_step(getStmt);
    if (rc == SQLITE_ROW) {
        Row r;
        r.kind = static_cast<Kind>(sqlite3_column_int(getStmt, 0));
        r.i = sqlite3_column_int64(getStmt, 1);
        r.f = sqlite3_column_double(getStmt, 2);
        const unsigned char* t = sqlite3_column_text(getStmt, 3);
        // Copied with its byte count, so a text with a zero byte inside is not cut short.
        if (t)
            r.s.assign(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(getStmt, 3)));
        out = std::move(r);
    } else if (rc != SQLITE_DONE) {
        Log::Error("store read of '" + key + "' failed: " + sqlite3_errmsg(db));
    }
    // Ends the read; otherwise the statement would keep its snapshot open until the next Get. The
    // row has been copied out by now.
    sqlite3_reset(getStmt);
    return out;
}

bool KeyValueStore::HasKey(const std::string& key) const { return Get(key).has_value(); }

// The kind must match exactly: a key set with SetFloat to 2.5 has kind 1 and gives the fallback
// here, not 2.
int32_t KeyValueStore::GetInt(const std::string& key, int32_t fallback) const
{
    auto r = Get(key);
    return (r && r->kind == KindInt) ? static_cast<int32_t>(r->i) : fallback;
}

float KeyValueStore::GetFloat(const std::string& key, float fallback) const
{
    auto r = Get(key);
    return (r && r->kind == KindFloat) ? static_cast<float>(r->f) : fallback;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const
{
    auto r = Get(key);
    return (r && r->kind == KindText) ? r->s : fallback;
}

// Callers pass 0 or null for the columns their kind does not use, so comparing all of them is
// exact. The kind is needed too: int 0 and float 0 both have i 0, f 0 and no text.
bool KeyValueStore::Set(const std::string& key, Kind kind, int64_t i, double f, const std::string* s)
{
    if (!db) {
        Log::Error("store write of '" + key + "' dropped: no store is open");
        WriteFailed("no store is open");
        return false;
    }
    // A value stored as it is already is durable: writing it again would only wait for the disk.
    if (auto now = Get(key); now && now->kind == kind && now->i == i && now->f == f && (!s || now->s == *s))
        return true;
    sqlite3_reset(setStmt);
    sqlite3_bind_text(setStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(setStmt, 2, kind);
    sqlite3_bind_int64(setStmt, 3, i);
    sqlite3_bind_double(setStmt, 4, f);
    if (s)
        sqlite3_bind_text(setStmt, 5, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(setStmt, 5);
    int rc = sqlite3_step(setStmt);
    sqlite3_reset(setStmt);
    if (rc != SQLITE_DONE) {
        // The reset keeps the error of the failed step, so the message still describes it. It is
        // copied before further calls can replace it.
        const std::string why = sqlite3_errmsg(db);
        Log::Error("store write of '" + key + "' failed: " + why);
        WriteFailed(why);
        return false;
    }
    return true;
}

bool KeyValueStore::SetInt(const std::string& key, int32_t value) { return Set(key, KindInt, value, 0, nullptr); }

bool KeyValueStore::SetFloat(const std::string& key, float value) { return Set(key, KindFloat, 0, value, nullptr); }

bool KeyValueStore::SetString(const std::string& key, const std::string& value)
{
    return Set(key, KindText, 0, 0, &value);
}

// Also true when the key did not exist, since deleting no rows still ends in SQLITE_DONE.
bool KeyValueStore::DeleteKey(const std::string& key)
{
    if (!db)
        return false;
    sqlite3_reset(delStmt);
    sqlite3_bind_text(delStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(delStmt);
    sqlite3_reset(delStmt);
    return rc == SQLITE_DONE;
}

// Only the rows go; the table and the mark stay, so the prepared statements remain usable.
bool KeyValueStore::DeleteAll()
{
    return db && sqlite3_exec(db, "DELETE FROM kv", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// batchDepth is above 0 while fn runs, so a nested Batch joins the open transaction instead of
// starting one, which SQLite would refuse. A nested call's true means only that no write has
// failed so far; the commit is still to come.
bool KeyValueStore::Batch(const std::function<void()>& fn)
{
    if (batchDepth > 0 || !db || !durable || writeFailed) {
        // Inside a batch, or with nothing to commit to: the sets go on as they would alone.
        ++batchDepth;
        fn();
        --batchDepth;
        return db != nullptr && !writeFailed;
    }
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // batchDepth stays as it was, so a Batch nested in fn tries a transaction of its own.
        fn();  // each set commits on its own
        return !writeFailed;
    }
    ++batchDepth;
    try {
        fn();
    } catch (...) {
        --batchDepth;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);  // what was set stays set
        throw;
    }
    --batchDepth;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db);
        // Leaves no transaction open for later sets to fall into. The reason was copied first
        // because this call replaces the message.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        Log::Error("store batch of writes failed: " + why);
        WriteFailed(why);
        return false;
    }
    // The commit can succeed although a set inside fn failed, and that set has latched
    // writeFailed.
    return !writeFailed;
}

KeyValueStore& KeyValueStore::Current()
{
    // Aborts when the world has no store, so a caller that gets a reference back need not check
    // it.
    KeyValueStore* s = World::Current().Store();
    if (!s) {
        Log::Error("no key/value store is open");
        std::abort();
    }
    return *s;
}

}  // namespace engine
