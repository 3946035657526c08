// Closing the game in the middle of a level, as a desktop does it: the window's close button (the
// window manager's delete request), SIGTERM (logging out, a system shutdown) and Ctrl-C. The game
// ends at once with status 0, and the next start finds the account, the coins, the level and the
// props as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../integration/DevServer.h"
#include "GameProcess.h"
#include "engine/KeyValueStore.h"

// Last: Xlib's macros (None, Status, Bool) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using gameprocess::ReadFile;
using testnet::DevConfig;
using testnet::DevServer;

namespace {

// What the player keeps in the store.
struct Kept {
    std::string token;
    int level = 0, coins = 0, stars = 0;
    int props[4] = {};
    bool operator==(const Kept&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Kept& k)
{
    return o << "level " << k.level << ", coins " << k.coins << ", stars " << k.stars << ", props " << k.props[0]
             << "/" << k.props[1] << "/" << k.props[2] << "/" << k.props[3] << ", token '" << k.token << "'";
}

Kept ReadKept(const fs::path& data, std::string& problem)
{
    engine::KeyValueStore store((data / "store.sqlite").string());
    problem = store.Problem();
    Kept k;
    k.token = store.GetString("PlayerInfoToken");
    k.level = store.GetInt("LevelId");
    k.coins = store.GetInt("Coins");
    k.stars = store.GetInt("Stars");
    for (int i = 0; i < 4; ++i)
        k.props[i] = store.GetInt("Prop" + std::to_string(i + 1));
    return k;
}

// Sends the window manager's close request (WM_DELETE_WINDOW) to the process's shown window, as
// the close button in its title bar does; false when it has no window on the display.
bool CloseWindowOf(pid_t pid)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Window root = DefaultRootWindow(d), parent = 0;
    Window* kids = nullptr;
    unsigned n = 0;
    bool sent = false;
    if (pidAtom != None && XQueryTree(d, root, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !sent; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* prop = nullptr;
            if (XGetWindowProperty(d, kids[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &prop) != Success || !prop)
                continue;
            XWindowAttributes a{};
            if (items == 1 && *reinterpret_cast<unsigned long*>(prop) == static_cast<unsigned long>(pid) &&
                XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = kids[i];
                e.xclient.message_type = protocols;
                e.xclient.format = 32;
                e.xclient.data.l[0] = static_cast<long>(del);
                e.xclient.data.l[1] = CurrentTime;
                sent = XSendEvent(d, kids[i], False, NoEventMask, &e) != 0;
            }
            XFree(prop);
        }
        XFree(kids);
    }
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

enum class Way { WindowClose, Terminate, Interrupt };

struct Case {
    const char* what;
    bool windowed;
    Way way;
};

struct CloseRun : ::testing::Test {
    DevConfig config{"close"};
    fs::path data = config.dir / "player";
    fs::path out = config.dir / "out.txt";

    std::vector<std::string> Args(bool windowed, std::vector<std::string> more) const
    {
        std::vector<std::string> a{"--lang", "en_US", "--config", config.ClientConf()};
        if (!windowed)
            a.push_back("--headless");
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

}  // namespace

TEST_F(CloseRun, ClosingMidLevelEndsAtOnceAndTheNextStartFindsEverythingKept)
{
    DevServer server(config);
    ASSERT_TRUE(server.Start());
    {
        // Level 1 won: the account has earned something to keep.
        gameprocess::Running first(Args(false, {"--autoplay", "--session", "1"}), data, out.string());
        ASSERT_EQ(first.Wait(), 0) << first.Output();
    }
    std::string problem;
    Kept kept = ReadKept(data, problem);
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_GT(kept.level, 1) << kept;  // the record of the passed level
    ASSERT_FALSE(kept.token.empty());

    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    // The system's display and sound libraries keep a few allocations to the end, which a
    // leak-checking build would report as the game's; leaks are checked by the headless runs.
    std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    if (const char* a = std::getenv("ASAN_OPTIONS"); a && *a)
        asan += std::string(":") + a + ":detect_leaks=0";
    const Case cases[] = {
        {"the window's close button", true, Way::WindowClose},
        {"SIGTERM to the window", true, Way::Terminate},
        {"SIGTERM headless", false, Way::Terminate},
        {"Ctrl-C headless", false, Way::Interrupt},
    };
    for (const Case& c : cases) {
        if (c.windowed && !display)
            continue;  // the headless cases still run
        SCOPED_TRACE(c.what);
        const size_t logBefore = ReadFile(data / "vossik.log").size();
        // A few levels, so that the session is still going on when it is closed.
        gameprocess::Running game(Args(c.windowed, {"--autoplay", "--session", "4"}), data, out.string(),
                                  c.windowed ? std::vector<std::string>{asan} : std::vector<std::string>{});
        ASSERT_TRUE(game.WaitForOutput("level 2 started", 120)) << game.Output();
        if (c.windowed)
            std::this_thread::sleep_for(std::chrono::seconds(1));  // a second into the level
        const auto closed = std::chrono::steady_clock::now();
        switch (c.way) {
        case Way::WindowClose: ASSERT_TRUE(CloseWindowOf(game.Pid())) << "no window of the game found"; break;
        case Way::Terminate: game.Signal(SIGTERM); break;
        case Way::Interrupt: game.Signal(SIGINT); break;
        }
        EXPECT_EQ(game.Wait(30), 0) << game.Output();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
        EXPECT_LT(seconds, 5.0) << "closing took " << seconds << " s";
        EXPECT_NE(game.Output().find("session: closed"), std::string::npos) << game.Output();
        if (c.windowed) {
            EXPECT_EQ(game.Output().find("level 2 won"), std::string::npos) << "closed in the middle of level 2";
        }

        const Kept atClose = ReadKept(data, problem);
        EXPECT_TRUE(problem.empty()) << problem;
        EXPECT_EQ(atClose.token, kept.token) << "the same account";
        EXPECT_GE(atClose.level, kept.level);

        // The next start logs the same account in and shows the kept values.
        gameprocess::Running next(Args(false, {"--until-menu"}), data, out.string());
        ASSERT_EQ(next.Wait(), 0) << next.Output();
        EXPECT_NE(next.Output().find("main menu: "), std::string::npos) << next.Output();
        const Kept atStart = ReadKept(data, problem);
        EXPECT_EQ(atStart, atClose);
        const std::string log = ReadFile(data / "vossik.log").substr(logBefore);
        EXPECT_EQ(log.find("start regist user"), std::string::npos) << "a returning player logs in only";
        kept = atStart;
    }
    for (auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().string().find("damaged"), std::string::npos) << e.path();
}
