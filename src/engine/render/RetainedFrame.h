// The bookkeeping of retained software frames: the draws of this frame and the last one, which
// regions of the output must be drawn again, and the static layer.
//
// A frame's draws are recorded as commands, each keyed by everything that decides its pixels.
// Comparing them in order with the last frame's gives the regions to redraw: where a draw
// appeared, went, moved or changed, on a grid of 32-pixel cells merged into rectangles.
//
// The static layer holds the pixels of the frame's leading draws (the background, a board frame,
// panels) once they have stood unchanged for a while, composited once. A redrawn region starts
// from it and replays only the draws above it, instead of clearing and drawing everything from
// the bottom again. Its cells are rebuilt lazily, when a redrawn region needs them: a region over
// cells the layer does not hold yet draws the leading draws itself and keeps the result.
//
// Threading: main thread only. Ownership: commands own their replay closures.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/Compositor.h"

namespace engine::retained {

constexpr int kCell = 32;  // output pixels on a side of a grid cell

// One recorded draw: replayed into every redrawn region it reaches.
struct Command {
    uint64_t key = 0;
    compose::Box bounds;  // output pixels it may touch, inside its clip
    compose::Box clip;
    std::function<void()> draw;
    int age = 0;  // frames it has been drawn unchanged before this one
};

class Frame {
public:
    std::vector<Command> commands;  // this frame's, as recorded
    std::vector<compose::Box> tinted;  // regions the debug view tinted last frame: redrawn next

    // The regions to draw again, given the last frame's commands (whole: all of the output, which
    // holds nothing of the last frame). Fits the static layer to this frame's commands: the
    // regions also cover the cells it must rebuild.
    std::vector<compose::Box> DirtyRegions(int w, int h, bool whole);
    // Whether the layer holds every cell of r (a region of DirtyRegions).
    bool StaticLayerHolds(const compose::Box& r) const;
    // Copies the layer's pixels of r into the frame / the frame's pixels of r into the layer.
    void RestoreStaticLayer(const compose::Surface& frame, const compose::Box& r) const;
    void KeepStaticLayer(const compose::Surface& frame, const compose::Box& r);
    // How many leading commands the layer holds.
    size_t StaticDraws() const { return staticKeys.size(); }
    size_t StaticLayerBytes() const { return layer.size() * 4; }

    // This frame becomes the last one.
    void EndFrame();

private:
    size_t FitStaticLayer(int w, int h, bool whole);
    void Invalidate(const compose::Box& b);

    std::vector<Command> previous;
    int w = 0, h = 0;  // of the output the layer and the grid are for
    // The static layer: the keys and bounds of the leading draws it holds, its pixels (w × h),
    // and per grid cell whether they are up to date.
    std::vector<uint64_t> staticKeys;
    std::vector<compose::Box> staticBounds;
    std::vector<uint32_t> layer;
    std::vector<uint8_t> held;
    // Frames a draw must stand unchanged before it joins the layer. Doubled each time the layer
    // must give draws up again, so a draw that keeps changing now and then stays out of it
    // (each time costs the redraw of what stood above it).
    int settle = kFirstSettle;
    long framesSinceShrink = 0;
    static constexpr int kFirstSettle = 30, kLongestSettle = 960;
};

}  // namespace engine::retained
