// The game stage's main component: building it with a 10 × 14 board, one frame of layout,
// transitions and rendering of it headless, and the UI's own share of that frame; and an idle
// main menu frame. The frame benchmarks report the whole process's CPU time of one frame
// (median and p99 over 600 frames).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/World.h"
#include "engine/render/Renderer.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/GRoot.h"
#include "uikit/UIRenderer.h"

namespace {
struct Stage {
    engine::World world;
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::CreateHeadless(1080, 1920);
    Stage()
    {
        UIManager::PackTextSource = [](const std::string& pack, const std::string& entry) -> std::optional<std::string> {
            std::ifstream in(std::string(VOSSIK_STAGING_DIR) + "/" + pack + "/" + entry, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        };
        UIManager::Instance().LoadABPackage();
        uikit::UIRenderer::Attach(*renderer);
    }
};

// What the stage view does for a board of 10 columns × 14 rows (12 × 16 with the border).
GameStage::GUI_GameStage& Build(uikit::GRoot& root)
{
    auto com = GameStage::GUI_GameStage::CreateInstance();
    com->SetSize(root.width(), root.height());
    auto& stage = static_cast<GameStage::GUI_GameStage&>(root.AddChild(std::move(com)));
    auto* list = stage.m_TileCom->m_TileList;
    list->RemoveChildrenToPool();
    const int cols = 12, rows = 16;
    const float s = std::min(1000 / (10 + 1.2f), 1250 / 14.0f);
    list->SetSize(s * cols, s * rows);
    list->SetLineCount(rows);
    list->SetColumnCount(cols);
    for (int i = 0; i < cols * rows; ++i)
        list->AddItemFromPool();
    list->EnsureLayout();
    return stage;
}

void Animate(GameStage::GUI_GameStage& stage)
{
    // Some tiles breathe, as a hint does in play.
    auto* list = stage.m_TileCom->m_TileList;
    for (int i = 0; i < 8; ++i)
        if (auto* item = dynamic_cast<GameStage::GUI_TileItemCom*>(list->GetChildAt(13 + i)))
            item->m_Breath->Play(-1, 0);
}

struct CountingRenderer : uikit::Renderer2D {
    long calls = 0;
    void DrawShape(const uikit::Affine&, engine::Rect, const uikit::ShapeStyle&, float, bool) override { ++calls; }
    void DrawImage(const uikit::Affine&, engine::Rect, const uikit::ImageStyle&, float, bool) override { ++calls; }
    void DrawText(const uikit::Affine&, engine::Rect, const std::string&, const uikit::TextStyle&, float, bool) override
    {
        ++calls;
    }
    void DrawRichText(const uikit::Affine&, engine::Rect, const std::vector<uikit::TextRun>&, const uikit::TextStyle&,
                      float, bool) override
    {
        ++calls;
    }
    void PushClip(const uikit::Affine&, engine::Rect) override {}
    void PopClip() override {}
};

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Steps and draws 600 frames, reporting the median and p99 CPU time of one.
void TimeFrames(benchmark::State& state, Stage& st)
{
    std::vector<double> frames;
    frames.reserve(600);
    const size_t misses = st.renderer->Stats().shapeMaskMisses;
    for (auto _ : state) {
        const double t0 = ProcessCpuMs();
        st.world.Step();
        st.renderer->RenderFrame();
        frames.push_back(ProcessCpuMs() - t0);
    }
    std::sort(frames.begin(), frames.end());
    const engine::RenderStats stats = st.renderer->Stats();
    state.counters["redrawn_px"] = static_cast<double>(stats.redrawnPixels);
    state.counters["sdl_triangles"] = static_cast<double>(stats.triangles);
    state.counters["shape_masks"] = static_cast<double>(stats.shapeMasks);
    state.counters["mask_misses"] = static_cast<double>(stats.shapeMaskMisses - misses) / 600;
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2];
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    }
}

double Median(const std::vector<double>& v)
{
    auto c = v;
    std::sort(c.begin(), c.end());
    return c.empty() ? 0 : c[c.size() / 2];
}
}  // namespace

static void BM_BuildGameStage(benchmark::State& state)
{
    Stage st;
    auto& root = uikit::GRoot::Instance();
    for (auto _ : state) {
        auto& stage = Build(root);
        benchmark::DoNotOptimize(&stage);
        stage.Dispose();
        uikit::FlushDisposed();
    }
}
BENCHMARK(BM_BuildGameStage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("median", Median);

// Layout + transitions + drawing on the headless software rasteriser.
static void BM_GameStageFrame(benchmark::State& state)
{
    Stage st;
    Animate(Build(uikit::GRoot::Instance()));
    TimeFrames(state, st);
}
BENCHMARK(BM_GameStageFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// The main menu with nothing moving.
static void BM_IdleMenuFrame(benchmark::State& state)
{
    Stage st;
    auto& root = uikit::GRoot::Instance();
    auto menu = Menu::GUI_MainMenu::CreateInstance();
    menu->SetSize(root.width(), root.height());
    root.AddChild(std::move(menu));
    for (int i = 0; i < 120; ++i) {  // past the opening transitions
        st.world.Step();
        st.renderer->RenderFrame();
    }
    TimeFrames(state, st);
}
BENCHMARK(BM_IdleMenuFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// The UI's own share: layout, transitions and the walk that issues every draw call.
static void BM_GameStageFrameUiOnly(benchmark::State& state)
{
    Stage st;
    auto& root = uikit::GRoot::Instance();
    Animate(Build(root));
    CountingRenderer counter;
    for (auto _ : state) {
        st.world.Step();
        root.Render(counter);
    }
    state.counters["draws"] = static_cast<double>(counter.calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameStageFrameUiOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("median", Median);
