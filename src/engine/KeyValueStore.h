// The persistent key/value store of integers, floats and texts, an SQLite database in the
// player's data folder. Every set is its own durable transaction: when it returns, the value
// survives a crash or power cut. A corrupt or foreign database is reported, moved aside
// (never overwritten) and replaced by an empty store. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    // Opens (creating) the database at path. Check Ok() and Problem() afterwards.
    explicit KeyValueStore(std::string path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool Ok() const { return db != nullptr; }
    // What went wrong when opening, empty when nothing did (e.g. a damaged file moved aside).
    const std::string& Problem() const { return problem; }
    // Where a damaged database was moved to, empty when none was.
    const std::string& SetAsidePath() const { return setAside; }
    const std::string& Path() const { return path; }

    bool HasKey(const std::string& key) const;
    // A value of another kind than asked for reads as the fallback.
    int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const;
    // False (and logged) when the write did not reach the disk.
    bool SetInt(const std::string& key, int32_t value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& key);
    bool DeleteAll();

    // The current world's store (the one the app opened).
    static KeyValueStore& Current();

private:
    enum Kind : int { KindInt = 0, KindFloat = 1, KindText = 2 };
    bool OpenAt(const std::string& p, std::string& err);
    bool Verify(std::string& err);
    void Close();
    bool Set(const std::string& key, Kind kind, int64_t i, double f, const std::string* s);
    struct Row {
        Kind kind;
        int64_t i;
        double f;
        std::string s;
    };
    std::optional<Row> Get(const std::string& key) const;

    std::string path;
    std::string problem;
    std::string setAside;
    sqlite3* db = nullptr;
    sqlite3_stmt* getStmt = nullptr;
    sqlite3_stmt* setStmt = nullptr;
    sqlite3_stmt* delStmt = nullptr;
};

}  // namespace engine
