// The busiest frame of the game stage: the largest board of the table (level 80, 10 × 6) with
// a two-corner link drawn every 0.6 s and its 17 stars in flight, every tile gliding in a
// board shift restarted every 0.35 s, and the bomb ticking (its cell refreshed every frame);
// each frame is stepped and drawn by the headless renderer at 1080 × 1920. The shuffle frame has
// every tile moving: the board is rearranged every 40 frames. Reports the whole process's CPU
// time of one frame (median and p99 over 600 frames), on the cached pixel path the game uses and
// on SDL's software renderer (the reference the cached path is checked against).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "game/entry/PlayLevel.h"
#include "game/level/ControlManager.h"
#include "game/level/GameManager.h"
#include "game/level/MapManager.h"
#include "game/stage/GameViewManager.h"
#include "game/stage/LineDrawer.h"

namespace {

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

enum class Draw { Cached, Sdl, None };
enum class Scene { Busiest, Shuffle };

void StageFrame(benchmark::State& state, Scene scene, Draw draw)
{
    engine::World world(engine::WorldOptions{true, 1.0 / 60.0, true, 80});
    const auto storePath = std::filesystem::temp_directory_path() / "vossik-stage-bench.sqlite";
    std::filesystem::remove(storePath);
    engine::KeyValueStore store(storePath.string());
    world.SetStore(&store);
    auto platform = engine::CreateHeadlessPlatform();
    auto renderer = engine::Renderer::CreateHeadless(1080, 1920);
    renderer->SetPixelPath(draw == Draw::Sdl ? engine::PixelPath::Sdl : engine::PixelPath::Cached);
    std::string error;
    if (!playlevel::PrepareStage(world, *platform, renderer.get(), error) || !playlevel::StartLevel(80, false, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 90; ++i) {  // past the display wave
        world.Step();
        renderer->RenderFrame();
    }
    GameManager& game = GameManager::Instance();
    game.IsPause = false;
    game.GameTime = 1e6f;
    auto& board = MapManager::Instance().Board();
    if (!MapManager::Instance().HasBoom()) {
        board.levelHasBoom = true;
        board.MapBoomId = board.tiles.front().Id;
        board.tiles.front().TileType = TileTypeEnum::Boom;
    }
    board.boomTotalTime = board.boomTimeLeft = 1e6f;
    MapManager::Instance().MergeMapByDir(MergeDirEnum::Left);
    std::vector<double> frames;
    frames.reserve(600);
    long n = 0;
    for (auto _ : state) {
        const double t0 = ProcessCpuMs();
        if (scene == Scene::Busiest) {
            if (n % 36 == 0)
                LineDrawer::Instance().DrawLine({1, 1}, {6, 10}, LineLinkType::TwoPoint, {1, 0}, {6, 0}, false);
            if (n % 21 == 0)
                GameViewManager::Instance().OnMapAni();
        } else if (n % 40 == 0) {
            ControlManager::Instance().RearrangeMap(false);
        }
        world.Step();
        if (draw != Draw::None)
            renderer->RenderFrame();
        frames.push_back(ProcessCpuMs() - t0);
        ++n;
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2];
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
        state.counters["stars_in_flight"] = static_cast<double>(LineDrawer::Instance().StarsFlying());
        state.counters["scaled_MB"] = static_cast<double>(renderer->Stats().scaledBytes) / (1 << 20);
    }
}
// The whole frame, the 1080 × 1920 pixels included, on the cached path.
void BM_StageBusiestFrame(benchmark::State& state) { StageFrame(state, Scene::Busiest, Draw::Cached); }
// The same frame drawn by SDL's software renderer, scaling and blending every draw.
void BM_StageBusiestFrameSdl(benchmark::State& state) { StageFrame(state, Scene::Busiest, Draw::Sdl); }
// The game's own share: the frame's logic, tweens, transitions, lines and stars, without the
// pixel fill (what a phone's GPU takes over).
void BM_StageBusiestFrameNoRaster(benchmark::State& state) { StageFrame(state, Scene::Busiest, Draw::None); }
// Every tile moving: a shuffle, again and again.
void BM_StageShuffleFrame(benchmark::State& state) { StageFrame(state, Scene::Shuffle, Draw::Cached); }
void BM_StageShuffleFrameSdl(benchmark::State& state) { StageFrame(state, Scene::Shuffle, Draw::Sdl); }
BENCHMARK(BM_StageBusiestFrame)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageBusiestFrameSdl)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageBusiestFrameNoRaster)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageShuffleFrame)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageShuffleFrameSdl)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
