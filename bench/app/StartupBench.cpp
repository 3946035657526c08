// Cold start of the game: from exec to the first frame of the main menu, headless and in a
// window (needs a display), against the development server on loopback, for a fresh account
// (registration) and a returning one (login only). Each run reports the time to the menu and
// the same less the waits the loading screen itself prescribes (its checks every 0.5 s and
// 0.3 s and the 0.3 s bar tweens); the goal for the latter is under 300 ms in a window.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "DevServer.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Start {
    bool ok = false;
    double toMenuMs = 0;  // exec to the menu line on standard output
    double ownWaitsMs = 0;
};

// Runs the game until its menu line and times it from the spawn.
Start RunToMenu(const testnet::DevConfig& config, const fs::path& data, bool windowed)
{
    std::vector<std::string> args{VOSSIK_EXECUTABLE, "--until-menu", "--lang", "en_US", "--data-dir", data.string(),
                                  "--config", config.ClientConf()};
    if (!windowed)
        args.insert(args.begin() + 1, "--headless");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto begun = Clock::now();
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    Start s;
    if (rc == 0) {
        std::string text;
        const auto deadline = begun + std::chrono::seconds(60);
        while (text.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            text.append(buf, static_cast<size_t>(n));
        }
        s.toMenuMs = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
        std::smatch m;
        static const std::regex re("own waits (\\d+) ms");
        if (std::regex_search(text, m, re)) {
            s.ok = true;
            s.ownWaitsMs = std::stod(m[1]);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    return s;
}

struct Fixture {
    testnet::DevConfig config{"startup-bench"};
    testnet::DevServer server{config};
    fs::path returning = config.dir / "returning";
    bool ready = false;
    Fixture()
    {
        ready = server.Start() && RunToMenu(config, returning, false).ok;  // registers the returning account
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_ColdStartToMenu(benchmark::State& state)
{
    const bool windowed = state.range(0) != 0;
    const bool fresh = state.range(1) != 0;
    const char* display = std::getenv("DISPLAY");
    if (windowed && (!display || !*display)) {
        state.SkipWithError("no display for the windowed start");
        return;
    }
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError("the development server or the first start failed");
        return;
    }
    double toMenu = 0, lessWaits = 0;
    int n = 0;
    for (auto _ : state) {
        const fs::path data = fresh ? f.config.dir / ("fresh-" + std::to_string(n)) : f.returning;
        const Start s = RunToMenu(f.config, data, windowed);
        if (!s.ok) {
            state.SkipWithError("the game did not reach the main menu");
            return;
        }
        state.SetIterationTime(s.toMenuMs / 1000.0);
        toMenu += s.toMenuMs;
        // Headless, the waits pass on the virtual clock and cost no real time.
        lessWaits += windowed ? s.toMenuMs - s.ownWaitsMs : s.toMenuMs;
        ++n;
        if (fresh)
            fs::remove_all(data);
    }
    state.counters["to_menu_ms"] = toMenu / n;
    state.counters["less_own_waits_ms"] = lessWaits / n;
}

}  // namespace

// {windowed, fresh}
BENCHMARK(BM_ColdStartToMenu)
    ->ArgNames({"windowed", "fresh"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
