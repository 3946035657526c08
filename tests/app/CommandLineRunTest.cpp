// The command line as a newcomer meets it, run against the built game: help, screenshots,
// headless runs that end by themselves, recordings and their replays, refused input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace fs = std::filesystem;
using gameprocess::ReadFile;

namespace {

// Each test works in one temporary folder named after the process id, emptied before the test and
// removed after it. A second data name gives a run a fresh player folder, so nothing kept by an
// earlier run can influence it.
struct CommandLineRun : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("vossik-cli-" + std::to_string(getpid()));
    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game with its own data folder; what it wrote to the terminal lands in output.
    int Run(std::vector<std::string> args, const std::string& data = "data")
    {
        const fs::path out = dir / "output.txt";
        const int code = gameprocess::Run(std::move(args), dir / data, {}, out.string()).exitCode;
        output = ReadFile(out);
        return code;
    }
    // Text of the latest Run only; whatever a test still needs from it must be copied before the
    // next call.
    std::string output;
};

}  // namespace

TEST_F(CommandLineRun, HelpPrintsTheOptionsAndExitsAtOnce)
{
    EXPECT_EQ(Run({"--help", "--lang", "ru_RU"}), 0);
    for (const char* option : {"--record FILE", "--script FILE", "--screenshot FILE", "--verbose", "--size WxH"})
        EXPECT_NE(output.find(option), std::string::npos) << option;
    EXPECT_FALSE(fs::exists(dir / "data" / "store.sqlite")) << "help opened the player's data";
}

TEST_F(CommandLineRun, HeadlessRunsWithNothingToEndThemStopByThemselves)
{
    // A level nobody plays ends at the default frame limit, cut short (exit 4), not never.
    EXPECT_EQ(Run({"--headless", "--play-level", "3"}), 4);
    EXPECT_NE(output.find("level 3 not finished"), std::string::npos) << output;
}

TEST_F(CommandLineRun, TheScreenshotShowsTheLastFrameUnlessAFrameIsNamed)
{
    const fs::path last = dir / "last.png";
    const fs::path first = dir / "first.png";
    // The same level and seed in both runs, so the pictures differ only by the frame taken; data2
    // keeps the first run's saved progress out of the second.
    ASSERT_EQ(Run({"--headless", "--play-level", "2", "--autoplay", "--seed", "5", "--screenshot", last.string()}), 0)
        << output;
    ASSERT_EQ(Run({"--headless", "--play-level", "2", "--autoplay", "--seed", "5", "--screenshot", first.string(),
                   "--screenshot-frame", "1"},
                  "data2"),
              0);
    ASSERT_TRUE(fs::exists(last));
    ASSERT_TRUE(fs::exists(first));
    // Frame 1 is drawn before anything is loaded: a blank frame compresses to a fraction of a
    // settlement screen.
    EXPECT_GT(fs::file_size(last), 4 * fs::file_size(first));
}

// Plays level 6 with recording on, replays the file in a separate data folder, then compares the
// result line and the final picture byte for byte. Anything in a level that depends on the clock
// or on unrecorded randomness could make this fail.
TEST_F(CommandLineRun, AHeadlessRecordingReplaysToTheSameResultAndPicture)
{
    struct Case {
        const char* what;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"taps only", {}},
        // Esc opens the pause screen, the built-in player continues from it and plays on.
        {"paused by the back button and continued", {"--back-at", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path rec = dir / "level.rec";
        std::vector<std::string> args{"--headless", "--play-level", "6", "--autoplay", "--record", rec.string(),
                                      "--screenshot", (dir / "played.png").string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        // The loop reuses both folder names; without this the second case would start from the
        // player data the first one left.
        fs::remove_all(dir / "played");
        fs::remove_all(dir / "replayed");
        ASSERT_EQ(Run(args, "played"), 0) << output;
        auto resultLine = [this] {
            const size_t at = output.find("level 6");
            return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
        };
        const std::string played = resultLine();
        ASSERT_FALSE(played.empty()) << output;
        const std::string recording = ReadFile(rec);
        // rfind with position 0 tests the prefix only: the version line must come first and the
        // seed right after it.
        EXPECT_EQ(recording.rfind("vossik-recording 1\nseed ", 0), 0u) << recording;
        EXPECT_NE(recording.find("lang "), std::string::npos);
        EXPECT_NE(recording.find(" cell "), std::string::npos) << "the board taps";
        EXPECT_NE(recording.find("\nend "), std::string::npos);
        if (!c.extra.empty()) {
            // The leading newline ties the match to the start of an entry, and the dot to a time
            // within second 5, so 5.2 matches and 50 does not.
            EXPECT_NE(recording.find("\nback 5."), std::string::npos) << recording;
            EXPECT_NE(recording.find("/MainUI/ContinueBtn"), std::string::npos) << recording;
        }

        // Gets no level, seed or --autoplay, so what is played has to come from the recording.
        ASSERT_EQ(Run({"--script", rec.string(), "--screenshot", (dir / "replayed.png").string()}, "replayed"), 0)
            << output;
        EXPECT_EQ(resultLine(), played);
        EXPECT_EQ(output.find("found nothing to tap"), std::string::npos) << output;
        EXPECT_EQ(ReadFile(dir / "replayed.png"), ReadFile(dir / "played.png"));
    }
}

TEST_F(CommandLineRun, AMissingOrMalformedScriptIsAClearError)
{
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
        const char* says;
    };
    const Case cases[] = {
        {"missing", nullptr, "cannot be read"},
        {"not a recording", "hello\n", "not a vossik recording"},
        {"no seed", "vossik-recording 1\nlevel 2\n", "no seed"},
        {"bad tap", "vossik-recording 1\nseed 1\ntap soon cell 1 1\n", ":3:"},
        {"taps out of order", "vossik-recording 1\nseed 1\ntap 2 cell 1 1\ntap 1 cell 1 2\n", "out of time order"},
        {"unknown entry", "vossik-recording 1\nseed 1\nswipe 1 2\n", "unknown entry 'swipe'"},
        {"bad back press", "vossik-recording 1\nseed 1\nback now\n", "a back press is 'back' and its time"},
    };
    for (const Case& c : cases) {
        const fs::path script = dir / "script.rec";
        // Clears the previous case's file, so that a null text really means no file; the temporary
        // stream below closes at the end of its statement, so the text is written out before the
        // game starts.
        fs::remove(script);
        if (c.text)
            std::ofstream(script) << c.text;
        // The exit code separates refused input (2) from an output that cannot be written (1,
        // below) and a level cut short (4, above).
        EXPECT_EQ(Run({"--script", script.string()}), 2) << c.what;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.what << ": " << output;
    }
}

TEST_F(CommandLineRun, AGalleryFolderThatCannotBeMadeIsReported)
{
    // A regular file as the parent makes creating the folder fail whatever the user's rights,
    // which permission bits would not do for root.
    std::ofstream(dir / "a-file") << "x";
    EXPECT_EQ(Run({"--gallery", (dir / "a-file" / "gallery").string()}), 1);
    EXPECT_NE(output.find("the gallery cannot be written"), std::string::npos) << output;
}

TEST_F(CommandLineRun, TheTerminalGetsWarningsAndErrorsUnlessVerbose)
{
    auto debugLines = [this] {
        int n = 0;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            n += line.rfind("D [", 0) == 0 || line.rfind("I [", 0) == 0;
        return n;
    };
    ASSERT_EQ(Run({"--headless", "--frames", "60"}), 0);
    EXPECT_EQ(debugLines(), 0) << output;
    ASSERT_EQ(Run({"--headless", "--frames", "60", "--verbose"}, "data2"), 0);
    EXPECT_GT(debugLines(), 0);
    // Looks at the log of the first run, the one without --verbose, to show that the switch
    // affects the terminal and not the file.
    EXPECT_NE(ReadFile(dir / "data" / "vossik.log").find("D ["), std::string::npos) << "the log file keeps every line";
}
