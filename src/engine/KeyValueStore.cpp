#include "engine/KeyValueStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID";
constexpr int kUserVersion = 0x564B5631;  // marks the file as ours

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
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);

    std::string err;
    if (OpenAt(path, err))
        return;
    // Damaged or foreign: keep the file as it is, under another name, and start empty.
    problem = "store " + path + " is unreadable (" + err + ")";
    Close();
    if (std::filesystem::exists(path, ec)) {
        std::string aside = path + ".damaged-" + Stamp();
        for (int n = 1; std::filesystem::exists(aside, ec); ++n)
            aside = path + ".damaged-" + Stamp() + "-" + std::to_string(n);
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            problem += "; could not move it aside: " + ec.message();
            Log::Error(problem);
            return;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            if (std::filesystem::exists(path + suffix, ec))
                std::filesystem::rename(path + suffix, aside + suffix, ec);
        }
        setAside = aside;
        problem += "; kept as " + aside + ", starting with an empty store";
    }
    Log::Error(problem);
    if (!OpenAt(path, err)) {
        problem += "; a new store could not be created either (" + err + ")";
        Log::Error(problem);
        Close();
    }
}

KeyValueStore::~KeyValueStore() { Close(); }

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

bool KeyValueStore::OpenAt(const std::string& p, std::string& err)
{
    int rc = sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        err = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    return Verify(err);
}

bool KeyValueStore::Verify(std::string& err)
{
    auto exec = [&](const char* sql) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            err = msg ? msg : sqlite3_errmsg(db);
            sqlite3_free(msg);
            return false;
        }
        return true;
    };
    // quick_check reads every page, so a damaged file shows itself here.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        return false;
    }
    bool healthy = sqlite3_step(st) == SQLITE_ROW &&
                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    if (!healthy)
        err = "integrity check failed";
    sqlite3_finalize(st);
    if (!healthy)
        return false;

    // A database of somebody else's (tables but not our mark) is foreign.
    int version = 0, tables = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        tables = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (tables > 0 && version != kUserVersion) {
        err = "not a vossik store";
        return false;
    }
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") || !exec(kSchema))
        return false;
    if (version != kUserVersion && !exec(("PRAGMA user_version=" + std::to_string(kUserVersion)).c_str()))
        return false;
    if (sqlite3_prepare_v2(db, "SELECT kind, ival, fval, sval FROM kv WHERE key = ?1", -1, &getStmt, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO kv(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
                           "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, ival=excluded.ival, "
                           "fval=excluded.fval, sval=excluded.sval",
                           -1, &setStmt, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key = ?1", -1, &delStmt, nullptr) != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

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
        if (t)
            r.s.assign(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(getStmt, 3)));
        out = std::move(r);
    } else if (rc != SQLITE_DONE) {
        Log::Error("store read of '" + key + "' failed: " + sqlite3_errmsg(db));
    }
    sqlite3_reset(getStmt);
    return out;
}

bool KeyValueStore::HasKey(const std::string& key) const { return Get(key).has_value(); }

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

bool KeyValueStore::Set(const std::string& key, Kind kind, int64_t i, double f, const std::string* s)
{
    if (!db) {
        Log::Error("store write of '" + key + "' dropped: no store is open");
        return false;
    }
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
        Log::Error("store write of '" + key + "' failed: " + sqlite3_errmsg(db));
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

bool KeyValueStore::DeleteAll()
{
    return db && sqlite3_exec(db, "DELETE FROM kv", nullptr, nullptr, nullptr) == SQLITE_OK;
}

KeyValueStore& KeyValueStore::Current()
{
    KeyValueStore* s = World::Current().Store();
    if (!s) {
        Log::Error("no key/value store is open");
        std::abort();
    }
    return *s;
}

}  // namespace engine
