// The game against faults and bad input, run as the player runs it: a second game on the same
// data folder, a store that cannot be written, damaged tables, a damaged notification schedule,
// a pack that is a folder, a picture cut off inside a pack, and kills in the middle of a level.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "BuildSettings.h"
#include "GameProcess.h"
#include "engine/KeyValueStore.h"
#include "wire/Ciphers.h"
#include "tools/tablecipher/TableCipher.h"

namespace fs = std::filesystem;
using gameprocess::ReadFile;

namespace {

void WriteText(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct Faults : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("vossik-faults-" + std::to_string(getpid()));
    fs::path data = dir / "data";
    fs::path out = dir / "out.txt";
    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(dir); }

    gameprocess::Outcome Run(std::vector<std::string> args, std::vector<std::string> env = {})
    {
        return gameprocess::Run(std::move(args), data, std::move(env), out.string());
    }
    std::string Output() const { return ReadFile(out); }

    // A resource folder like the built one whose table `table` holds `plain` (enciphered as the
    // table tool does); the other folders are links to the built ones.
    std::string ResourcesWith(const std::string& table, const std::string& plain)
    {
        const fs::path res = dir / "resources";
        fs::create_directories(res);
        for (auto& e : fs::directory_iterator(VOSSIK_RESOURCE_DIR))
            if (e.path().filename() != "Jsons")
                fs::create_directory_symlink(e.path(), res / e.path().filename());
        fs::copy(fs::path(VOSSIK_RESOURCE_DIR) / "Jsons", res / "Jsons");
        const std::string file = tablecipher::ResourceFileName(table, buildsettings::TableKey);
        WriteText(res / "Jsons" / file,
                  ciphers::Base64Encode(*ciphers::Aes128EcbEncrypt(plain, buildsettings::TableKey)));
        return "VOSSIK_RESOURCES=" + res.string();
    }

    // A streaming-assets folder like the built one, with links to the built packs but `pack`.
    fs::path PacksBut(const std::string& pack)
    {
        const fs::path sa = dir / "StreamingAssets";
        fs::create_directories(sa);
        for (auto& e : fs::directory_iterator(VOSSIK_STREAMING_DIR))
            if (e.path().filename() != pack)
                fs::create_symlink(e.path(), sa / e.path().filename());
        return sa;
    }
};

}  // namespace

TEST_F(Faults, ASecondGameOnTheSameDataFolderSaysSoAndLeavesItAlone)
{
    // This test process is the game that owns the folder.
    const int fd = open((data / "vossik.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Run({"--headless", "--frames", "30"}).exitCode, 1);
    EXPECT_NE(Output().find("already running with the data folder"), std::string::npos) << Output();
    EXPECT_FALSE(fs::exists(data / "store.sqlite"));
    close(fd);
    EXPECT_EQ(Run({"--headless", "--frames", "30"}).exitCode, 0) << Output();
}

// A disk with no room left: the game still starts with the player's values, tells the player
// once in their language, and the store file is the same afterwards.
TEST_F(Faults, AStoreThatCannotBeWrittenIsToldOnceInThePlayersLanguageAndKept)
{
    {
        engine::KeyValueStore s((data / "store.sqlite").string());
        ASSERT_TRUE(s.SetInt("Coins", 777));
    }
    const std::string before = ReadFile(data / "store.sqlite");
    struct Case {
        const char* lang;
        const char* told;
    };
    for (const Case c : {Case{"en_US", "Progress can't be saved"}, Case{"ja_JP", "進行状況を保存できません"}}) {
        SCOPED_TRACE(c.lang);
        // No file may grow; the game's output comes through a pipe, which is no file.
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            dup2(pipeFds[1], 1);
            dup2(pipeFds[1], 2);
            signal(SIGXFSZ, SIG_IGN);
            rlimit none{0, 0};
            setrlimit(RLIMIT_FSIZE, &none);
            _exit(gameprocess::Run({"--headless", "--frames", "240", "--lang", c.lang}, data).exitCode);
        }
        close(pipeFds[1]);
        std::string o;
        char buf[4096];
        for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
            o.append(buf, static_cast<size_t>(n));
        close(pipeFds[0]);
        EXPECT_EQ(gameprocess::Wait(pid), 0);
        EXPECT_NE(o.find("cannot be opened for writing"), std::string::npos) << o;
        EXPECT_EQ(Count(o, c.told), 1u) << o;
    }
    EXPECT_EQ(ReadFile(data / "store.sqlite"), before);
    for (auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().string().find("damaged"), std::string::npos) << e.path();
    engine::KeyValueStore s((data / "store.sqlite").string());
    EXPECT_EQ(s.GetInt("Coins"), 777);
}

TEST_F(Faults, DamagedContentEndsTheRunWithAnErrorNamingTheFile)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* what;
        const char* table;
        std::string plain;
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {"a field of the wrong type", "LevelInfo", R"({"data":[{"id":"one"}]})", {"--play-level", "1"},
         "must be a 32-bit integer"},
        {"not JSON", "LevelInfo", "{\"data\": [", {"--play-level", "1"}, "not a JSON document"},
        {"nested 100,000 deep", "LevelInfo", "{\"data\":[{\"id\":" + deep + "}]}", {"--play-level", "1"},
         "levels deep"},
        {"a damaged language table", "LanguageInfo", R"({"data":[{"Key":7}]})", {"--frames", "60"},
         "must be a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string env = ResourcesWith(c.table, c.plain);
        EXPECT_EQ(Run(args, {env}).exitCode, 1);
        const std::string o = Output();
        EXPECT_NE(o.find(c.says), std::string::npos) << o.substr(0, 2000);
        EXPECT_NE(o.find("Jsons\\" + tablecipher::ResourceFileName(c.table, buildsettings::TableKey)),
                  std::string::npos)
            << o.substr(0, 2000);
        fs::remove_all(dir / "resources");
    }
}

TEST_F(Faults, ADamagedNotificationScheduleIsSetAsideAndMadeAnew)
{
    const std::string damaged = R"([{"id":"7","hour":12,"title":"old"}])";
    WriteText(data / "notifications.json", damaged);
    EXPECT_EQ(Run({"--headless", "--frames", "60"}).exitCode, 0) << Output();
    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("notifications.json.damaged-", 0) == 0)
            aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), damaged);
    // The start scheduled the table's notifications into a new, readable schedule.
    EXPECT_EQ(Run({"--notifications"}).exitCode, 0);
    EXPECT_NE(Output().find("next "), std::string::npos) << Output();

    // An hour far outside the day, repeating every second, is listed at once.
    WriteText(data / "notifications.json",
              R"([{"id":1,"hour":-2147483648,"timeType":1,"loop":1,"loopInterval":1,"title":"t","content":"c"},)"
              R"({"id":2,"hour":5,"loop":1,"loopInterval":9223372036854775807,"scheduledAt":0}])");
    const auto r = Run({"--notifications"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_LT(r.seconds, 10.0);
    EXPECT_EQ(Count(Output(), "#"), 2u) << Output();
}

TEST_F(Faults, APackThatIsAFolderIsReportedByName)
{
    const fs::path sa = PacksBut("menu");
    fs::create_directory(sa / "menu");
    EXPECT_EQ(Run({"--headless", "--play-level", "1"}, {"VOSSIK_STREAMING_ASSETS=" + sa.string()}).exitCode, 1);
    EXPECT_NE(Output().find((sa / "menu").string() + " is not a file"), std::string::npos) << Output();
}

// A picture cut off inside a pack: the pack check names it, and the game reports it once and
// goes on drawing the level without it.
TEST_F(Faults, APictureCutOffInsideAPackIsNamedByTheCheckAndReportedOnceByTheGame)
{
    const fs::path stage = dir / "gamestage";
    fs::copy(fs::path(VOSSIK_STAGING_DIR) / "gamestage", stage, fs::copy_options::recursive);
    const std::string png = ReadFile(stage / "ui" / "lock.png");
    WriteText(stage / "ui" / "lock.png", png.substr(0, png.size() * 2 / 3));
    const fs::path sa = PacksBut("gamestage");
    const std::string pack = std::string(VOSSIK_PACK_TOOL);
    ASSERT_EQ(std::system((pack + " build --name gamestage --from " + stage.string() + " --out " +
                           (sa / "gamestage").string() + " >/dev/null")
                              .c_str()),
              0);
    const std::string check = pack + " check " + (sa / "gamestage").string() + " >" + out.string() + " 2>&1";
    EXPECT_NE(std::system(check.c_str()), 0);
    EXPECT_NE(Output().find("ui/lock.png: the picture is cut off"), std::string::npos) << Output();

    // A screenshot makes the frames draw, and so ask for the picture; the level runs on (code 4:
    // not finished when the frames are done).
    const auto r = Run({"--headless", "--play-level", "1", "--frames", "1500", "--screenshot",
                        (dir / "shot.png").string()},
                       {"VOSSIK_STREAMING_ASSETS=" + sa.string()});
    EXPECT_EQ(r.exitCode, 4) << Output();
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    // Reported at most once (whether the stage is up by the last frame depends on how long the
    // packs took; the report itself is proven by AssetPack's test), never a flood of lines.
    EXPECT_LE(Count(Output(), "cannot decode picture 'ui/lock.png'"), 1u);
    EXPECT_LT(Output().size(), 200000u);
}

// Killed at any moment of a level, the game leaves a store that opens cleanly next time.
TEST_F(Faults, KillsInTheMiddleOfALevelNeverDamageTheStore)
{
    std::mt19937 rng(11);
    for (int kill = 0; kill < 24; ++kill) {
        pid_t pid = gameprocess::Start({"--headless", "--play-level", std::to_string(1 + kill % 3), "--autoplay"},
                                       data, {}, out.string());
        ASSERT_NE(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + rng() % 700));
        ::kill(pid, SIGKILL);
        gameprocess::Wait(pid);
        engine::KeyValueStore s((data / "store.sqlite").string());
        ASSERT_TRUE(s.Problem().empty()) << "after kill " << kill << ": " << s.Problem();
    }
    for (auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().string().find("damaged"), std::string::npos) << e.path();
    EXPECT_EQ(Run({"--headless", "--play-level", "1", "--autoplay"}).exitCode, 0) << Output();
}
