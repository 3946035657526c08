#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("vossik-store-" + std::to_string(getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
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

TEST(KeyValueStore, AValueSetSurvivesTheProcessBeingKilled)
{
    TempDir d;
    std::string file = (d.path / "s.sqlite").string();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        KeyValueStore s(file);
        for (int i = 0; i < 50; ++i)
            s.SetInt("k" + std::to_string(i), i * 3);
        s.SetString("last", "written");
        _exit(0 * kill(getpid(), SIGKILL));  // no destructors, no close
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    KeyValueStore s(file);
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(s.GetInt("k49"), 147);
    EXPECT_EQ(s.GetString("last"), "written");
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
