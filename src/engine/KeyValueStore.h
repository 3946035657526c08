// The persistent key/value store of integers, floats and texts, an SQLite database in the
// player's data folder. Every set is its own durable transaction: when it returns, the value
// survives a crash or power cut (a set of the value already stored writes nothing). A corrupt or foreign database (the database says so, or its
// integrity check fails) is reported, moved aside (never overwritten) and replaced by an empty
// store. A passing condition (disk full, locked, no permission) is reported and the file kept:
// the store opens it read-only when it can, and otherwise stays closed. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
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
    // True when the file exists but could be opened neither for writing nor for reading: the
    // player's data is there, untouched, and the game must not run as if it were not.
    bool Unreadable() const { return unreadable; }
    // False when writes cannot reach the disk (opened read-only, or a write has failed).
    bool Writable() const { return db != nullptr && durable && !writeFailed; }
    // Called once, on the first write that does not reach the disk (or at once when set on a
    // store that cannot be written), with the reason; the game tells the player.
    void OnWriteFailure(std::function<void(const std::string&)> handler);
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
    // The sets made inside fn are one durable transaction: when Batch returns they all survive a
    // crash, and a crash before leaves none of them (the disk is waited for once, not per set).
    // Batches nest (the outermost commits). False when the transaction did not reach the disk.
    bool Batch(const std::function<void()>& fn);

    // The current world's store (the one the app opened).
    static KeyValueStore& Current();

private:
    enum Kind : int { KindInt = 0, KindFloat = 1, KindText = 2 };
    // How an open ended: usable, damaged (set aside) or a passing condition (kept).
    enum class Outcome { Opened, Corrupt, Unavailable };
    Outcome OpenAt(const std::string& p, bool writable, std::string& err);
    Outcome Verify(bool writable, std::string& err);
    bool OpenImmutable(std::string& err);
    void WriteFailed(const std::string& why);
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
    bool unreadable = false;
    int lastCode = 0;  // the primary result code of the last failed open
    int batchDepth = 0;
    bool durable = true;  // false: opened read-only, or only in memory
    bool writeFailed = false;
    bool notified = false;
    std::string writeProblem;
    std::function<void(const std::string&)> onWriteFailure;
    sqlite3* db = nullptr;
    sqlite3_stmt* getStmt = nullptr;
    sqlite3_stmt* setStmt = nullptr;
    sqlite3_stmt* delStmt = nullptr;
};

}  // namespace engine
