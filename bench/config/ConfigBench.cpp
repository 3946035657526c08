// What start-up pays for the tables: reading, deciphering and parsing the nine ConfigManager
// tables, the text table and the notifications from the built resource folder beside the binary.
// Run with --benchmark_repetitions=10 --benchmark_report_aggregates_only=true for the median.
#include <benchmark/benchmark.h>

#include "engine/Log.h"
#include "engine/World.h"
#include "game/config/ConfigManager.h"
#include "game/config/XlsxJsonStructure.h"
#include "game/localisation/LanguageData.h"

namespace {

void LoadAllTables(benchmark::State& state)
{
    engine::Log::SetConsoleThreshold(engine::Severity::Warning);  // keep the finish line off the output
    engine::World world;
    for (auto _ : state) {
        ConfigManager::Instance().LoadAllConfig();
        LanguageData::Reload();
        auto notes = XlsxJsonStructureLoader::Load<XlsxInfo::Notification>();
        benchmark::DoNotOptimize(notes.data());
    }
}
BENCHMARK(LoadAllTables)->Unit(benchmark::kMillisecond);

void DecipherLevelTable(benchmark::State& state)
{
    for (auto _ : state) {
        auto doc = XlsxJsonStructureLoader::ReadJson("LevelInfo");
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(DecipherLevelTable)->Unit(benchmark::kMicrosecond);

}  // namespace
