// Cold start of the game: from exec to the first frame of the main menu, headless and in a
// window (needs a display), against the development server on loopback, for a fresh account
// (registration) and a returning one (login only). Each run reports the time to the menu and
// the same less the waits the loading screen itself prescribes (its checks every 0.5 s and
// 0.3 s and the 0.3 s bar tweens); the goal for the latter is under 300 ms in a window. The
// main menu's first frame is reported on its own (menu_frame_ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "DevServer.h"
#include "GameProcess.h"

namespace fs = std::filesystem;

namespace {

struct Start {
    bool ok = false;
    double toMenuMs = 0;  // exec to the menu line on standard output
    double ownWaitsMs = 0;
    double menuFrameMs = 0;  // the first frame that shows the menu
};

// Runs the game until its menu line and times it from the spawn.
Start RunToMenu(const testnet::DevConfig& config, const fs::path& data, bool windowed)
{
    std::vector<std::string> args{VOSSIK_EXECUTABLE, "--until-menu", "--lang", "en_US", "--data-dir", data.string(),
                                  "--config", config.ClientConf()};
    if (!windowed)
        args.insert(args.begin() + 1, "--headless");
    const gameprocess::Run run = gameprocess::Spawn(args, std::chrono::seconds(60));
    Start s;
    s.toMenuMs = run.firstLineMs;
    std::smatch m;
    static const std::regex re("own waits (\\d+) ms; the menu's first frame ([0-9.]+) ms");
    if (std::regex_search(run.out, m, re)) {
        s.ok = true;
        s.ownWaitsMs = std::stod(m[1]);
        s.menuFrameMs = std::stod(m[2]);
    }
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
    double toMenu = 0, lessWaits = 0, menuFrame = 0;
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
        menuFrame += s.menuFrameMs;
        // Headless, the waits pass on the virtual clock and cost no real time.
        lessWaits += windowed ? s.toMenuMs - s.ownWaitsMs : s.toMenuMs;
        ++n;
        if (fresh)
            fs::remove_all(data);
    }
    state.counters["to_menu_ms"] = toMenu / n;
    state.counters["less_own_waits_ms"] = lessWaits / n;
    state.counters["menu_frame_ms"] = menuFrame / n;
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
