// One headless frame of the loop with 1,000 live components and 100 running routines.
//   build/bin/bench_engine --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "engine/World.h"

namespace {
// A per-frame step with a little state, as a manager's would have.
struct Mover : engine::Component {
    float x = 0;
    float speed = 1;
    void Update() override
    {
        x += speed * 0.016f;
        if (x > 100)
            x = 0;
    }
};

struct Runner : engine::Component {
    int ticks = 0;
};

engine::Routine Forever(Runner& r, int kind)
{
    for (;;) {
        ++r.ticks;
        switch (kind % 3) {
        case 0: co_await engine::WaitFrames(1); break;
        case 1: co_await engine::WaitForSeconds(0.0f); break;
        default: co_await engine::WaitUntil([&r, due = r.ticks + 2] { return r.ticks >= due; }); break;
        }
    }
}

void BM_HeadlessFrame(benchmark::State& state)
{
    engine::World world;
    // 1,000 live components on 250 objects, some of them children.
    for (int i = 0; i < 250; ++i) {
        auto& o = world.CreateObject("o" + std::to_string(i));
        if (i % 5 != 0)
            o.SetParent(world.Find("o" + std::to_string(i - i % 5)));
        for (int k = 0; k < 4; ++k)
            o.AddComponent<Mover>();
    }
    auto& host = world.CreateObject("routines");
    auto& runner = host.AddComponent<Runner>();
    for (int i = 0; i < 100; ++i)
        runner.StartRoutine(Forever(runner, i));
    world.StepFrames(2);  // past the start calls
    if (world.RunningRoutineCount() != 100)
        state.SkipWithError("routines did not keep running");
    for (auto _ : state)
        world.Step();
    benchmark::DoNotOptimize(runner.ticks);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
