/*
 * Collects the CPU time of each frame by reading the process clock at one fixed phase and storing
 * the differences. Summary sorts a copy of the newest ones, so calling it leaves the record as it
 * was.
 */
#include "app/FrameStats.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "engine/World.h"

namespace framestats {

namespace {
double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
}  // namespace

Recorder::Recorder(engine::World& w) : world(w)
{
    // The same point of every frame: what lies between two of them is one whole frame.
    hook = world.AddFrameHook(engine::FramePhase::EarlyUpdate, [this] {
        const double now = ProcessCpuMs();
        // The first call only sets the starting mark, as last is still -1: N calls give N - 1
        // frames.
        if (last >= 0)
            frames.push_back(now - last);
        last = now;
    });
}

Recorder::~Recorder()
{
    if (engine::World::HasCurrent())
        world.RemoveFrameHook(hook);
}

std::string Recorder::Summary(size_t window) const
{
    std::vector<double> v(frames.end() - static_cast<ptrdiff_t>(std::min(window, frames.size())), frames.end());
    std::sort(v.begin(), v.end());
    // Of 600 frames the median is entry 300 of the sorted times and the p99 entry 594; with no
    // frames both are 0.
    const double median = v.empty() ? 0 : v[v.size() / 2];
    const double p99 = v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024 below.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    char line[160];
    std::snprintf(line, sizeof line, "frame-stats: %zu frames, CPU per frame median %.3f ms, p99 %.3f ms; peak memory %.1f MB",
                  v.size(), median, p99, static_cast<double>(ru.ru_maxrss) / 1024.0);
    return line;
}

}  // namespace framestats
