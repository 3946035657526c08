// The cost of one durable write to the key/value store: every change of the player's data is
// written at once in its own transaction, so this is the price of a coin or prop change.
#include "engine/KeyValueStore.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
struct TempStore {
    std::filesystem::path dir;
    std::unique_ptr<engine::KeyValueStore> store;
    TempStore()
    {
        dir = std::filesystem::temp_directory_path() / ("vossik-store-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<engine::KeyValueStore>((dir / "s.sqlite").string());
    }
    ~TempStore()
    {
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_StoreSetIntSameKey(benchmark::State& state)
{
    TempStore t;
    int32_t v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.store->SetInt("Coins", ++v));
}
BENCHMARK(BM_StoreSetIntSameKey)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_StoreSetStringTaskLine(benchmark::State& state)
{
    TempStore t;
    int32_t v = 0;
    for (auto _ : state) {
        std::string line = R"({"taskType":1,"progress":)" + std::to_string(++v) + R"(,"taskId":1})";
        benchmark::DoNotOptimize(t.store->SetString("PlayerTaskInfo1", line));
    }
}
BENCHMARK(BM_StoreSetStringTaskLine)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_StoreGetInt(benchmark::State& state)
{
    TempStore t;
    t.store->SetInt("Coins", 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.store->GetInt("Coins", 0));
}
BENCHMARK(BM_StoreGetInt)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
} // namespace
