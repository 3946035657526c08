// Whole sessions of the built game against the real vossik-server on a free loopback port: the
// scripted player starts like a player (loading, register or login), plays levels from the main
// menu through their ends, and goes home.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../integration/DevServer.h"
#include "GameProcess.h"

namespace fs = std::filesystem;
using gameprocess::ReadFile;
using testnet::DevConfig;
using testnet::DevServer;

namespace {

// The search resumes behind the whole match, so overlapping matches count once. `what` must not be
// empty, or the position would never advance.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// One run of the game in the background against the configuration's server, its output in a
// file beside the data folder.
class Game : public gameprocess::Running {
public:
    Game(const DevConfig& config, const fs::path& dataDir, std::vector<std::string> args)
        : Running(WithServer(config, std::move(args)), dataDir, dataDir.string() + ".out")
    {
    }

private:
    // Static because it runs while the base class is still being built, before a Game object
    // exists. `--config` has to stay last in the list, as the path pushed after the loop is its
    // value.
    static std::vector<std::string> WithServer(const DevConfig& config, std::vector<std::string> args)
    {
        for (const char* a : {"--headless", "--lang", "en_US", "--config"})
            args.push_back(a);
        args.push_back(config.ClientConf());
        return args;
    }
};

struct Account {
    int count = 0;
    int level = 0;
    int strength = 0;
};

// Sums up the whole accounts table in one row. MAX gives the player's own level and energy only
// while a single account exists, which is why the tests look at the count too. With no accounts
// COUNT is 0 and MAX is NULL, which reads as 0; a failed open or query leaves zeros as well.
Account ServerAccount(const DevConfig& config)
{
    Account a;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(config.Db().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*), MAX(level), MAX(strength) FROM accounts", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            a.count = sqlite3_column_int(st, 0);
            a.level = sqlite3_column_int(st, 1);
            a.strength = sqlite3_column_int(st, 2);
        }
        // The statement goes before the connection, since sqlite3_close refuses while one is still
        // open. Both calls accept null, so the failure paths can share them.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return a;
}

// Changes every account, and succeeds without effect when there is none, so a player must have
// registered before. The ASSERT needs a void function and leaves only this helper, not the calling
// test.
void SetServerLevel(const DevConfig& config, int level)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(config.Db().c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE accounts SET level = " + std::to_string(level);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The loading screen's progress steps in the order the log has them.
std::vector<int> ProgressSteps(const std::string& log)
{
    std::vector<int> steps;
    static const std::regex re("loading progress (\\d+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        steps.push_back(std::stoi((*it)[1]));
    return steps;
}

// `config` has to be declared before `data`, whose initializer reads its directory.
struct SessionRun : ::testing::Test {
    DevConfig config{"session"};
    fs::path data = config.dir / "player";
};

}  // namespace

TEST_F(SessionRun, AFreshPlayerRegistersOnceWinsThreeLevelsAndTheServerAgreesThenLogsInOnTheNextRun)
{
    // Declared ahead of the games, so each game is destroyed, and killed if still running, before
    // the server goes.
    DevServer server(config);
    ASSERT_TRUE(server.Start());
    {
        Game game(config, data, {"--autoplay", "--session", "3"});
        ASSERT_EQ(game.Wait(), 0) << game.Output();
        const std::string out = game.Output();
        EXPECT_NE(out.find("loading: registered a new account and logged in"), std::string::npos) << out;
        for (int level = 1; level <= 3; ++level)
            EXPECT_NE(out.find("level " + std::to_string(level) + " won"), std::string::npos) << out;
        // Two sources are compared here: `out` is what the process printed, while the log is a
        // file the game writes into its data folder.
        const std::string log = ReadFile(data / "vossik.log");
        EXPECT_EQ(ProgressSteps(log), (std::vector<int>{0, 10, 20, 70, 100}));
        // Level 1 was played through the tutorial by following its hand: five guided attempts.
        EXPECT_EQ(Count(log, "tutorial: step "), 5);
        EXPECT_NE(log.find("tutorial: step 5 of 5 failed"), std::string::npos);
        EXPECT_EQ(Count(log, "start regist user"), 1);
        EXPECT_EQ(Count(log, "RegisterSuccess"), 1);
        EXPECT_EQ(Count(log, "start Login Game"), 1);

        // What the menu shows at the end is what the server keeps.
        const Account a = ServerAccount(config);
        EXPECT_EQ(a.count, 1);
        // The level kept is the next one to play: starting at 1, three wins give 4.
        EXPECT_EQ(a.level, 4);
        EXPECT_NE(out.find("the menu shows \"Level 4\" and energy " + std::to_string(a.strength)), std::string::npos)
            << out;
        EXPECT_NE(out.find("account: level 4, energy " + std::to_string(a.strength)), std::string::npos) << out;
    }
    {
        // Taking the size before the second run lets substr drop the first run's lines. Without it
        // the registration logged earlier would be counted again, and the progress steps would
        // appear twice.
        const size_t firstRun = ReadFile(data / "vossik.log").size();  // the log is appended to
        Game game(config, data, {"--autoplay", "--session", "1"});
        ASSERT_EQ(game.Wait(), 0) << game.Output();
        EXPECT_NE(game.Output().find("loading: a returning account and logged in"), std::string::npos) << game.Output();
        EXPECT_NE(game.Output().find("level 4 won"), std::string::npos) << game.Output();
        const std::string log = ReadFile(data / "vossik.log").substr(firstRun);
        EXPECT_EQ(Count(log, "start regist user"), 0) << "a returning player logs in only";
        EXPECT_EQ(Count(log, "start Login Game"), 1);
        EXPECT_EQ(ProgressSteps(log), (std::vector<int>{0, 10, 20, 70, 100}));
        EXPECT_EQ(ServerAccount(config).count, 1);
        EXPECT_EQ(ServerAccount(config).level, 5);
    }
}

TEST_F(SessionRun, WithTheServerDownTheDialogRetriesAndLoadingGoesOnOnceItIsBack)
{
    // The game starts with no server running, so its first request has to fail; the server is
    // started only after the dialog has been seen.
    Game game(config, data, {"--autoplay", "--session", "1"});
    ASSERT_TRUE(game.WaitForOutput("network failure dialog shown", 60)) << game.Output();
    EXPECT_EQ(game.Output().find("loading:"), std::string::npos) << "loading stops at the time sync";
    DevServer server(config);
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_NE(game.Output().find("level 1 won"), std::string::npos) << game.Output();
    // Each step appears once although loading was held up: the retry carries on from where it
    // stopped, as a restart would log 0 a second time.
    EXPECT_EQ(ProgressSteps(ReadFile(data / "vossik.log")), (std::vector<int>{0, 10, 20, 70, 100}));
}

TEST_F(SessionRun, APlayerOnTheLastLevelIsToldMoreLevelsAreComing)
{
    DevServer server(config);
    ASSERT_TRUE(server.Start());
    {
        // This run is there to register the account; without its row the level update below would
        // have nothing to change.
        Game first(config, data, {"--autoplay", "--session", "1"});
        ASSERT_EQ(first.Wait(), 0) << first.Output();
    }
    int levels = 0;
    // Counts the `"id"` keys by cutting the text behind each one (4 characters for the key without
    // its closing quote's successor). The count serves as the number of the last level.
    for (std::string t = ReadFile(VOSSIK_LEVEL_TABLE); t.find("\"id\"") != std::string::npos; t = t.substr(t.find("\"id\"") + 4))
        ++levels;
    ASSERT_GT(levels, 1);
    // The database is edited only while the server is down, and the restarted server then reads
    // the changed level.
    server.Stop();
    SetServerLevel(config, levels);
    ASSERT_TRUE(server.Start());
    Game game(config, data, {"--autoplay", "--session", "1"});
    // The session asked for one more level and none could be played, so the run ends with 1
    // instead of 0.
    EXPECT_EQ(game.Wait(), 1);
    EXPECT_NE(game.Output().find("the main menu shows level " + std::to_string(levels)), std::string::npos) << game.Output();
    EXPECT_NE(game.Output().find("the menu says: More levels coming soon..."), std::string::npos) << game.Output();
}

TEST_F(SessionRun, WhenTheEnergyRunsOutOnTheWayOnTheLevelIsCountedAndTheSessionSaysWhy)
{
    // Ten levels are asked for with an energy limit of 1, so the energy runs out well before the
    // session is complete.
    DevServer server(config, {"--max-strength", "1"});
    ASSERT_TRUE(server.Start());
    Game game(config, data, {"--autoplay", "--session", "10"});
    EXPECT_EQ(game.Wait(), 1);
    const std::string out = game.Output();
    // The last level played is reported as won, then the settlement's way on finds no energy.
    static const std::regex lastWon("level (\\d+) won[^\\n]*\\n(?:[^\\n]*\\n)*?[^\\n]*no energy left to start level (\\d+) "
                                    "\\(the energy screen was asked for\\)");
    // The match keeps iterators into `out`, so the output has to stay in a named string. The
    // search begins at the earliest won line: with level 1 won and level 2 refused, the groups
    // hold 1 and 2.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, lastWon)) << out;
    EXPECT_EQ(std::stoi(m[2]), std::stoi(m[1]) + 1) << out;
    EXPECT_EQ(out.find("gave up waiting"), std::string::npos) << out;
    // Having won level 1, the account must stand at level 2, the very level that could not be
    // started.
    EXPECT_EQ(ServerAccount(config).level, std::stoi(m[2])) << "the won level is the server's too";
}
