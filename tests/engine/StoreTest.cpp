#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir()
    {
        // A folder no earlier run can have left behind (process ids repeat).
        std::string pattern = (fs::temp_directory_path() / "vossik-store-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~TempDir() { fs::remove_all(path); }
};
}  // namespace

TEST(KeyValueStore, KeepsKindsFallbacksAndDeletes)
{
    TempDir d;
    KeyValueStore s((d.path / "s.sqlite").string());
    ASSERT_TRUE(s.Ok());
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetInt("a", 7), 7);
    s.SetInt("a", -3);
    s.SetFloat("f", 2.5f);
    s.SetString("t", std::string("héllo\0x", 7));
    EXPECT_EQ(s.GetInt("a"), -3);
    EXPECT_EQ(s.GetFloat("a", 9.0f), 9.0f);  // another kind reads as the fallback
    EXPECT_EQ(s.GetFloat("f"), 2.5f);
    EXPECT_EQ(s.GetString("t"), std::string("héllo\0x", 7));
    s.SetString("a", "now text");
    EXPECT_EQ(s.GetInt("a", 1), 1);
    EXPECT_TRUE(s.DeleteKey("a"));
    EXPECT_FALSE(s.HasKey("a"));
}

// Setting what is stored already costs no write (no wait for the disk); any other value or kind
// under the key is written.
TEST(KeyValueStore, ASetOfTheStoredValueWritesNothingAnotherValueOrKindIsWritten)
{
    TempDir d;
    const fs::path file = d.path / "s.sqlite";
    KeyValueStore s(file.string());
    ASSERT_TRUE(s.Ok());
    auto walSize = [&] { return fs::file_size(file.string() + "-wal"); };
    s.SetInt("k", 0);
    s.SetString("t", "x");
    const auto before = walSize();
    EXPECT_TRUE(s.SetInt("k", 0));
    EXPECT_TRUE(s.SetString("t", "x"));
    EXPECT_EQ(walSize(), before) << "nothing new was written";

    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<bool()> reads;
    };
    const Case cases[] = {
        {"another number", [&] { s.SetInt("k", 1); }, [&] { return s.GetInt("k") == 1; }},
        {"a float of the same value", [&] { s.SetFloat("k", 1.0f); }, [&] { return s.GetFloat("k") == 1.0f && s.GetInt("k", 9) == 9; }},
        {"an empty text", [&] { s.SetString("k", ""); }, [&] { return s.GetString("k", "fallback").empty(); }},
        {"another text", [&] { s.SetString("t", "y"); }, [&] { return s.GetString("t") == "y"; }},
    };
    for (const Case& c : cases) {
        const auto was = walSize();
        c.set();
        EXPECT_TRUE(c.reads()) << c.what;
        EXPECT_GT(walSize(), was) << c.what;
    }
}

namespace {
// Runs body on the store at file in a child process that is then killed (no destructors, no
// close); true when it died by the kill.
bool WritesThenKilled(const std::string& file, const std::function<void(KeyValueStore&)>& body)
{
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        KeyValueStore s(file);
        body(s);
        _exit(0 * kill(getpid(), SIGKILL));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}
}  // namespace

TEST(KeyValueStore, AValueSetSurvivesTheProcessBeingKilled)
{
    TempDir d;
    std::string file = (d.path / "s.sqlite").string();
    ASSERT_TRUE(WritesThenKilled(file, [](KeyValueStore& s) {
        for (int i = 0; i < 50; ++i)
            s.SetInt("k" + std::to_string(i), i * 3);
        s.SetString("last", "written");
    }));
    KeyValueStore s(file);
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(s.GetInt("k49"), 147);
    EXPECT_EQ(s.GetString("last"), "written");
}

// A batch is all or nothing: killed inside it, none of its sets is kept; once it returned, all are.
TEST(KeyValueStore, ABatchOfSetsSurvivesAKillWholeOrNotAtAll)
{
    TempDir d;
    std::string file = (d.path / "s.sqlite").string();
    ASSERT_TRUE(WritesThenKilled(file, [](KeyValueStore& s) {
        s.SetInt("before", 1);
        s.Batch([&] {
            s.SetInt("day", 2);
            s.Batch([&] { s.SetInt("count", 5); });  // nested: the outer batch commits
        });
        s.Batch([&] {
            s.SetInt("day", 3);
            s.SetInt("count", 0);
            _exit(0 * kill(getpid(), SIGKILL));  // killed before the batch ends
        });
    }));
    KeyValueStore s(file);
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(s.GetInt("before"), 1);
    EXPECT_EQ(s.GetInt("day"), 2);
    EXPECT_EQ(s.GetInt("count"), 5);
}

TEST(KeyValueStore, CorruptFileIsReportedKeptAsideAndReplacedByAnEmptyStore)
{
    TempDir d;
    std::string file = (d.path / "s.sqlite").string();
    {
        std::ofstream f(file, std::ios::binary);
        f << "this is not a database at all, just some text that sqlite will refuse";
    }
    KeyValueStore s(file);
    EXPECT_TRUE(s.Ok());
    EXPECT_FALSE(s.Problem().empty());
    ASSERT_FALSE(s.SetAsidePath().empty());
    std::ifstream kept(s.SetAsidePath(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(content.rfind("this is not a database", 0), 0u);
    EXPECT_FALSE(s.HasKey("anything"));
    s.SetInt("x", 1);
    EXPECT_EQ(s.GetInt("x"), 1);
}

TEST(KeyValueStore, ForeignSqliteDatabaseIsNotTakenOver)
{
    TempDir d;
    std::string file = (d.path / "s.sqlite").string();
    ASSERT_EQ(std::system(("sqlite3 '" + file + "' 'CREATE TABLE notes(x); INSERT INTO notes VALUES(1);'").c_str()), 0);
    KeyValueStore s(file);
    EXPECT_TRUE(s.Ok());
    EXPECT_NE(s.Problem().find("not a vossik store"), std::string::npos);
    EXPECT_TRUE(fs::exists(s.SetAsidePath()));
}

// A first start killed between making the table and marking the file (as an earlier build could
// be) left our empty table unmarked: that file is ours to use. A table of that name holding rows,
// or beside other tables, is still somebody else's.
TEST(KeyValueStore, AnEmptyUnmarkedTableOfOursIsTakenAndAnythingMoreIsNot)
{
    const std::string kv =
        "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT) "
        "WITHOUT ROWID;";
    const struct {
        const char* what;
        std::string sql;
        bool taken;
    } cases[] = {
        {"the empty table alone", kv, true},
        {"the table with a row", kv + "INSERT INTO kv VALUES('a', 1, 1, NULL, NULL);", false},
        {"the table beside another", kv + "CREATE TABLE notes(x);", false},
    };
    for (const auto& c : cases) {
        TempDir d;
        std::string file = (d.path / "s.sqlite").string();
        ASSERT_EQ(std::system(("sqlite3 '" + file + "' \"" + c.sql + "\"").c_str()), 0) << c.what;
        {
            KeyValueStore s(file);
            EXPECT_TRUE(s.Ok()) << c.what;
            EXPECT_EQ(s.SetAsidePath().empty(), c.taken) << c.what;
            s.SetInt("x", 7);
        }
        if (c.taken) {
            KeyValueStore again(file);
            EXPECT_TRUE(again.Problem().empty()) << c.what << ": " << again.Problem();
            EXPECT_EQ(again.GetInt("x"), 7) << c.what;
        }
    }
}

namespace {
// Runs body in a child process and returns its exit code (128 + signal when killed).
template <class F>
int InChild(F body)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void FillStore(const std::string& file, int n)
{
    KeyValueStore s(file);
    for (int i = 0; i < n; ++i)
        s.SetString("k" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
    s.SetInt("coins", 4321);
}

// The store's file and whatever was set aside next to it.
std::vector<std::string> Listing(const fs::path& dir)
{
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find("-shm") == std::string::npos && name.find("-wal") == std::string::npos)
            out.push_back(name + " " + std::to_string(fs::file_size(e.path())));
    }
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

// A full disk, a lock held by another process and a missing permission each leave the healthy
// file where it is: the store says why, and the values are still there afterwards.
TEST(KeyValueStore, APassingConditionKeepsAHealthyFile)
{
    struct Case {
        const char* name;
        std::function<int(const std::string& file)> open;  // runs in a child, exit 0 when sound
    };
    const Case cases[] = {
        {"disk full",
         [](const std::string& file) {
             // Nothing may grow: the log of a write-ahead journal cannot even be made.
             signal(SIGXFSZ, SIG_IGN);
             rlimit lim{0, 0};
             setrlimit(RLIMIT_FSIZE, &lim);
             KeyValueStore s(file);
             bool notified = false;
             s.OnWriteFailure([&](const std::string&) { notified = true; });
             const bool wrote = s.SetInt("coins", 1);
             if (!s.SetAsidePath().empty() || s.Problem().empty() || wrote || s.Writable() || !notified)
                 return 1;
             // Read-only, it still shows the player's values.
             return s.Ok() && s.GetInt("coins") == 4321 ? 0 : 2;
         }},
        {"no permission",
         [](const std::string& file) {
             fs::permissions(file, fs::perms::none);
             if (getuid() == 0 && setuid(65534) != 0)  // root reads anything: be nobody
                 return 3;
             KeyValueStore s(file);
             return s.SetAsidePath().empty() && s.Unreadable() && !s.Ok() ? 0 : 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        fs::permissions(d.path, fs::perms::all);
        const std::string file = (d.path / "s.sqlite").string();
        FillStore(file, 40);
        const auto before = Listing(d.path);
        EXPECT_EQ(InChild([&] { return c.open(file); }), 0);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(Listing(d.path), before);
        KeyValueStore again(file);
        EXPECT_TRUE(again.Problem().empty()) << again.Problem();
        EXPECT_EQ(again.GetInt("coins"), 4321);
    }
}

TEST(KeyValueStore, AStoreLockedByAnotherProcessIsKeptAndReadLater)
{
    TempDir d;
    const std::string file = (d.path / "s.sqlite").string();
    FillStore(file, 5);
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t holder = fork();
    if (holder == 0) {
        // Another program holds the database exclusively, readers included.
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE kv SET ival=ival WHERE key='coins';",
                     nullptr, nullptr, nullptr);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    {
        KeyValueStore s(file);
        EXPECT_TRUE(s.SetAsidePath().empty());
        EXPECT_TRUE(s.Unreadable());
        EXPECT_NE(s.Problem().find("kept"), std::string::npos) << s.Problem();
    }
    (void)!write(release[1], &c, 1);
    waitpid(holder, nullptr, 0);
    KeyValueStore s(file);
    EXPECT_TRUE(s.Problem().empty()) << s.Problem();
    EXPECT_EQ(s.GetInt("coins"), 4321);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

// A disk that fills up while the game runs: the write is refused, the game is told once, and
// what was saved before stays saved.
TEST(KeyValueStore, AWriteThatCannotReachTheDiskIsReportedOnce)
{
    TempDir d;
    const std::string file = (d.path / "s.sqlite").string();
    FillStore(file, 1);
    EXPECT_EQ(InChild([&] {
                  KeyValueStore s(file);
                  int calls = 0;
                  s.OnWriteFailure([&](const std::string&) { ++calls; });
                  if (!s.Writable())
                      return 1;
                  signal(SIGXFSZ, SIG_IGN);
                  rlimit lim{static_cast<rlim_t>(fs::file_size(file + "-wal")),
                             static_cast<rlim_t>(fs::file_size(file + "-wal"))};
                  setrlimit(RLIMIT_FSIZE, &lim);
                  const std::string big(1 << 20, 'x');
                  const bool first = s.SetString("big", big), second = s.SetString("big2", big);
                  return !first && !second && calls == 1 && !s.Writable() ? 0 : 2;
              }),
              0);
    KeyValueStore s(file);
    EXPECT_TRUE(s.Problem().empty());
    EXPECT_EQ(s.GetInt("coins"), 4321);
    EXPECT_FALSE(s.HasKey("big"));
}

TEST(KeyValueStore, NoValueAcknowledgedBeforeAKillIsLost)
{
    TempDir d;
    const std::string file = (d.path / "s.sqlite").string();
    std::mt19937 rng(7);
    for (int kill = 0; kill < 30; ++kill) {
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(acks[0]);
            KeyValueStore s(file);
            for (int32_t v = s.GetInt("n") + 1;; ++v) {
                if (!s.SetInt("n", v) || !s.SetString("t", std::to_string(v)))
                    _exit(1);
                (void)!write(acks[1], &v, sizeof v);
            }
        }
        close(acks[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 40));
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        int32_t v = 0, last = 0;
        while (read(acks[0], &v, sizeof v) == sizeof v)
            last = v;
        close(acks[0]);
        KeyValueStore s(file);
        ASSERT_TRUE(s.Problem().empty()) << "after kill " << kill << ": " << s.Problem();
        const int32_t n = s.GetInt("n");
        EXPECT_GE(n, last) << "after kill " << kill;
        // The text is written after the number, and acknowledged with it.
        const int32_t t = std::stoi(s.GetString("t", "0"));
        EXPECT_GE(t, last) << "after kill " << kill;
        EXPECT_LE(t, n) << "after kill " << kill;
    }
}
