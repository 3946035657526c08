// Media benchmarks: one headless frame of 200 textured quads and 50 cached texts, and loading
// the five asset packs the build made (with the size on disk of everything the game ships).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/pack/AssetPack.h"
#include "engine/render/Renderer.h"
#include "engine/text/Fonts.h"

namespace fs = std::filesystem;
using namespace engine;

// Draws the same scene into an off-screen renderer for each timed pass. The draw callback passed
// to `AddLayer` captures the texture, style and font flag by reference, so `RenderFrame` may only
// be called while this function's locals live.
static void BM_HeadlessFrame200Quads50Texts(benchmark::State& state)
{
    auto r = Renderer::CreateHeadless(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint8_t> px(64 * 64 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        // The cast keeps the low byte of the offset, and a row is 64 * 4 = 256 bytes, so red
        // climbs 0, 4, ... 252 along each row and starts again on the next.
        px[i] = static_cast<uint8_t>(i);
        px[i + 1] = 180;
        px[i + 2] = 90;
        px[i + 3] = 255;
    }
    auto tex = r->CreateTexture(64, 64, px.data(), "tile");
    TextStyle st;
    st.size = 36;
    st.outline = 2;
    const bool haveFont = Fonts::Has("FONT");
    r->AddLayer(0, [&](Renderer& rr) {
        for (int i = 0; i < 200; ++i) {
            // Ten quads to a row: `i / 10` is an integer division, so quad 199 sits at x 960, y
            // 1790. The angle grows by 7 degrees per quad and wraps, so quad 52 gets 364 % 360 =
            // 4.
            const Affine2D m = Affine2D::FromPlacement({60.0f + (i % 10) * 100, 80.0f + (i / 10) * 90}, {48, 48},
                                                       {1, 1}, static_cast<float>(i * 7 % 360));
            rr.DrawImage(*tex, {0, 0, 96, 96}, m);
        }
        // Without the font the frame holds quads only and its time can't be compared with a run
        // that has it. The strings depend on `i` alone, so each frame asks for the same 50 texts.
        if (haveFont)
            for (int i = 0; i < 50; ++i)
                rr.DrawText("Score " + std::to_string(i) + " 分数", st, {20.0f + (i % 5) * 210, 1500.0f + (i / 5) * 40, 200, 40},
                            Affine2D::Identity());
    });
    r->RenderFrame();  // warms the text cache
    for (auto _ : state)
        r->RenderFrame();
    state.counters["text_cache_hits"] = static_cast<double>(r->Stats().textCacheHits);
}
// The design resolution, and the default window's half of it.
BENCHMARK(BM_HeadlessFrame200Quads50Texts)
    ->Args({1080, 1920})
    ->Args({540, 960})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

namespace {
std::vector<uint8_t> ReadFile(const fs::path& p)
{
    // A file that can't be opened gives an empty vector, not an error.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds up file lengths through all subfolders; a missing folder counts as 0.
uint64_t DirSize(const fs::path& dir)
{
    uint64_t n = 0;
    std::error_code ec;
    if (fs::exists(dir, ec))
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_regular_file(ec))
                n += e.file_size(ec);
    return n;
}
}  // namespace

static void BM_LoadFivePacks(benchmark::State& state)
{
    const fs::path dir = VOSSIK_STREAMING_DIR;
    const char* names[] = {"gameback", "effects", "sounds", "menu", "gamestage"};
    for (auto _ : state) {
        size_t entries = 0;
        for (const char* n : names) {
            // Reading from disk is inside the timed loop, so the result covers file access as well
            // as decoding.
            auto bytes = ReadFile(dir / n);
            // Works in place and must come before `FromMemory`, which is handed the buffer by
            // move.
            packformat::Unscramble(bytes.data(), bytes.size());
            std::string err;
            auto pack = AssetPack::FromMemory(std::move(bytes), n, err);
            if (!pack) {
                state.SkipWithError(err.c_str());
                return;
            }
            entries += pack->Entries().size();
        }
        benchmark::DoNotOptimize(entries);
    }
    const double mb = 1024.0 * 1024.0;
    uint64_t packs = 0;
    for (const char* n : names) {
        std::error_code ec;
        // On failure `file_size` returns the largest value of its type, so `ec` has to be tested
        // before the size is used.
        const uint64_t s = fs::file_size(dir / n, ec);
        packs += ec ? 0 : s;
        state.counters[std::string(n) + "_MB"] = (ec ? 0 : s) / mb;
    }
    const uint64_t resources = DirSize(VOSSIK_RESOURCE_DIR);
    // The font folder lies inside the resource folder, so its size is already part of `resources`
    // and isn't added again to `shipped_MB`.
    const uint64_t font = DirSize(fs::path(VOSSIK_RESOURCE_DIR) / "Fonts");
    state.counters["packs_MB"] = packs / mb;
    state.counters["resources_MB"] = resources / mb;
    state.counters["font_MB"] = font / mb;
    state.counters["shipped_MB"] = (packs + resources) / mb;
}
BENCHMARK(BM_LoadFivePacks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
