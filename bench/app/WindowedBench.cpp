// The real game in a window (it needs a display: run it under xvfb-run), as a player runs it:
// the stage of the largest board played by the built-in player, and the main menu standing
// idle after a real start against the development server on loopback. Each run reports the
// whole process's CPU time per frame (every thread), median and p99 over its last 600 frames,
// and the process's peak memory; the argument is --renderer's (0 auto, 1 software).
//   xvfb-run -a -s "-screen 0 1280x2048x24" build/bin/bench_windowed
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "DevServer.h"
#include "GameProcess.h"

namespace fs = std::filesystem;

namespace {

// The game's --frame-stats line into counters; false when it is missing.
bool Report(benchmark::State& state, const gameprocess::Run& run)
{
    static const std::regex re("median ([0-9.]+) ms, p99 ([0-9.]+) ms; peak memory ([0-9.]+) MB");
    std::smatch m;
    if (!std::regex_search(run.out, m, re))
        return false;
    state.counters["median_ms"] = std::stod(m[1]);
    state.counters["p99_ms"] = std::stod(m[2]);
    state.counters["peak_MB"] = static_cast<double>(run.usage.ru_maxrss) / 1024.0;  // the child's, from the kernel
    return true;
}

bool HaveDisplay(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return true;
    state.SkipWithError("no display: run under xvfb-run");
    return false;
}

// --renderer's value for each argument: auto (what a player gets), software, gpu.
const char* RendererArg(int64_t i) { return i == 1 ? "software" : i == 2 ? "gpu" : "auto"; }

void BM_WindowedStage(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    const fs::path data = fs::temp_directory_path() / ("vossik-windowed-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        fs::remove_all(data);
        const auto run = gameprocess::Spawn({VOSSIK_EXECUTABLE, "--play-level", "80", "--autoplay", "--frames", "720",
                                             "--frame-stats", "--renderer", RendererArg(state.range(0)), "--data-dir",
                                             data.string(), "--lang", "en_US"});
        if (!Report(state, run)) {
            state.SkipWithError("the game printed no frame statistics");
            break;
        }
    }
    fs::remove_all(data);
}
BENCHMARK(BM_WindowedStage)->ArgName("renderer")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_WindowedIdleMenu(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    testnet::DevConfig config("windowed-bench");
    testnet::DevServer server(config);
    if (!server.Start()) {
        state.SkipWithError("the development server did not start");
        return;
    }
    const fs::path data = config.dir / "player";
    for (auto _ : state) {
        // A minute of frames: the loading screen, then the menu standing still.
        const auto run = gameprocess::Spawn({VOSSIK_EXECUTABLE, "--frames", "1200", "--frame-stats", "--renderer",
                                             RendererArg(state.range(0)), "--data-dir", data.string(), "--config",
                                             config.ClientConf(), "--lang", "en_US"});
        if (!Report(state, run)) {
            state.SkipWithError("the game printed no frame statistics");
            break;
        }
    }
}
BENCHMARK(BM_WindowedIdleMenu)->ArgName("renderer")->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
