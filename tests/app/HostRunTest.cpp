/*
 * Plays the game as two separate processes per case: a headless run that may store a notification
 * schedule in a fresh data folder, then a `--notifications` run that prints what the folder holds.
 * The folder is what links the two, so the headless run has to end before the listing is asked
 * for. The cases check the listing's order and language, and that nothing is stored when the host
 * is `none`.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
// Runs the game (paths are our own temporary ones, so the command line is safe to build).
std::string RunGame(const std::string& args, int* exitCode = nullptr)
{
    std::string cmd = std::string("'") + VOSSIK_EXECUTABLE + "' " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    int rc = p ? pclose(p) : -1;
    if (exitCode)
        *exitCode = WEXITSTATUS(rc);
    return out;
}

// The folder name joins the process id and the test's name, so parallel test processes do not
// share a schedule. Construct it inside a test body: outside one, current_test_info() is null.
struct DataDir {
    fs::path path = fs::temp_directory_path() /
                    ("vossik-hostrun-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    DataDir() { fs::create_directories(path); }
    ~DataDir() { fs::remove_all(path); }
    std::string Arg() const { return "--data-dir '" + path.string() + "'"; }
};
}  // namespace

TEST(HostRun, AHeadlessStartSchedulesTheNotificationTableInTheCurrentLanguage)
{
    DataDir d;
    int rc = -1;
    RunGame("--headless --frames 30 --lang ru_RU " + d.Arg(), &rc);
    ASSERT_EQ(rc, 0);
    std::string listing = RunGame("--notifications " + d.Arg(), &rc);
    EXPECT_EQ(rc, 0);
    auto first = listing.find("#1"), second = listing.find("#2"), third = listing.find("#3");
    ASSERT_NE(first, std::string::npos) << listing;
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(listing.find("next 20"), std::string::npos);
    // Russian titles: Cyrillic letters are two-byte UTF-8 sequences starting 0xD0 or 0xD1.
    EXPECT_NE(listing.find('\xD0'), std::string::npos) << listing;
}

TEST(HostRun, WithoutAHostNothingIsScheduled)
{
    DataDir d;
    int rc = -1;
    RunGame("--headless --frames 30 --host none " + d.Arg(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NE(RunGame("--notifications " + d.Arg()).find("No notifications are scheduled."), std::string::npos);
}
