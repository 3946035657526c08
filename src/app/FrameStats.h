// --frame-stats: the whole process's CPU time of each frame (every thread: the game's, the
// audio mixer's, the renderer's) and its peak memory, for the windowed benchmarks.
#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace framestats {

// Times every frame of the world from its creation to its destruction. Main thread only; the
// world must outlive it.
class Recorder {
public:
    explicit Recorder(engine::World& world);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // "frame-stats: N frames, CPU per frame median A ms, p99 B ms; peak memory C MB", over the
    // last `window` frames (all of them when fewer ran).
    std::string Summary(size_t window = 600) const;

private:
    engine::World& world;
    int hook = 0;
    double last = -1;
    std::vector<double> frames;  // CPU milliseconds of each frame
};

}  // namespace framestats
