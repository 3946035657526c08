#include "engine/render/RetainedFrame.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace engine::retained {

namespace {
constexpr int kOldest = 1 << 30;

// Cells of a w × h output on the grid.
struct Grid {
    int w, h, gw, gh;
    Grid(int w_, int h_) : w(w_), h(h_), gw((w_ + kCell - 1) / kCell), gh((h_ + kCell - 1) / kCell) {}
    size_t Cells() const { return static_cast<size_t>(gw) * gh; }
    template <class F>
    void ForCells(const compose::Box& b, F f) const
    {
        const compose::Box c = b.Intersect({0, 0, w, h});
        if (c.Empty())
            return;
        for (int y = c.y0 / kCell; y <= (c.y1 - 1) / kCell; ++y)
            for (int x = c.x0 / kCell; x <= (c.x1 - 1) / kCell; ++x)
                f(static_cast<size_t>(y) * gw + x);
    }
};

// Runs of marked cells per row as rectangles; a run below one of the same columns extends it.
std::vector<compose::Box> Merge(const Grid& g, const std::vector<uint8_t>& marked)
{
    std::vector<compose::Box> out;
    std::vector<size_t> open, now;
    for (int y = 0; y < g.gh; ++y) {
        now.clear();
        for (int x = 0; x < g.gw;) {
            if (!marked[static_cast<size_t>(y) * g.gw + x]) {
                ++x;
                continue;
            }
            int e = x;
            while (e < g.gw && marked[static_cast<size_t>(y) * g.gw + e])
                ++e;
            const compose::Box run{x * kCell, y * kCell, std::min(g.w, e * kCell), std::min(g.h, (y + 1) * kCell)};
            auto above = std::find_if(open.begin(), open.end(),
                                      [&](size_t i) { return out[i].x0 == run.x0 && out[i].x1 == run.x1; });
            if (above != open.end()) {
                out[*above].y1 = run.y1;
                now.push_back(*above);
            } else {
                out.push_back(run);
                now.push_back(out.size() - 1);
            }
            x = e;
        }
        open.swap(now);
    }
    return out;
}
}  // namespace

std::vector<compose::Box> Frame::DirtyRegions(int width, int height, bool whole)
{
    if (whole) {
        for (Command& c : commands)
            c.age = 0;
        FitStaticLayer(width, height, true);
        return {{0, 0, width, height}};
    }
    const Grid g(width, height);
    std::vector<uint8_t> marked(g.Cells(), 0);
    auto mark = [&](const compose::Box& b) { g.ForCells(b, [&](size_t i) { marked[i] = 1; }); };
    const bool same = commands.size() == previous.size() &&
                      std::equal(commands.begin(), commands.end(), previous.begin(),
                                 [](const Command& a, const Command& b) { return a.key == b.key; });
    if (same) {
        // The common case (an idle screen): every draw as it was.
        for (size_t i = 0; i < commands.size(); ++i)
            commands[i].age = std::min(kOldest, previous[i].age + 1);
    } else {
        // Each draw is matched with the first draw of the last frame with its key after the one
        // the draw before it matched; unmatched draws of either frame are redrawn.
        std::unordered_map<uint64_t, std::vector<int>> byKey;
        for (int i = 0; i < static_cast<int>(previous.size()); ++i)
            byKey[previous[static_cast<size_t>(i)].key].push_back(i);
        std::unordered_map<uint64_t, size_t> next;  // per key: the first candidate not yet passed
        std::vector<uint8_t> matched(previous.size(), 0);
        int last = -1;
        for (Command& c : commands) {
            c.age = 0;
            auto it = byKey.find(c.key);
            if (it != byKey.end()) {
                size_t& k = next[c.key];
                while (k < it->second.size() && it->second[k] <= last)
                    ++k;
                if (k < it->second.size()) {
                    last = it->second[k++];
                    matched[static_cast<size_t>(last)] = 1;
                    c.age = std::min(kOldest, previous[static_cast<size_t>(last)].age + 1);
                    continue;
                }
            }
            mark(c.bounds);
        }
        for (size_t i = 0; i < previous.size(); ++i)
            if (!matched[i])
                mark(previous[i].bounds);
    }
    for (const compose::Box& b : tinted)
        mark(b);
    // Cells the static layer has just given up or not taken in yet are rebuilt now, in as few
    // rectangles as they make: a large draw costs far less drawn once over its whole area than
    // again in every small region a later frame redraws.
    if (FitStaticLayer(width, height, false) > 0)
        for (size_t i = 0; i < held.size(); ++i)
            marked[i] |= !held[i];
    return Merge(g, marked);
}

void Frame::Invalidate(const compose::Box& b)
{
    Grid(w, h).ForCells(b, [&](size_t i) { held[i] = 0; });
}

size_t Frame::FitStaticLayer(int width, int height, bool whole)
{
    if (whole || width != w || height != h) {
        w = width;
        h = height;
        staticKeys.clear();
        staticBounds.clear();
        held.assign(Grid(w, h).Cells(), 0);
    }
    // Give up the draws from the first one that is no longer drawn as it was.
    size_t keep = 0;
    while (keep < staticKeys.size() && keep < commands.size() && commands[keep].key == staticKeys[keep])
        ++keep;
    if (keep < staticKeys.size()) {
        for (size_t i = keep; i < staticBounds.size(); ++i)
            Invalidate(staticBounds[i]);
        staticKeys.resize(keep);
        staticBounds.resize(keep);
        settle = std::min(kLongestSettle, settle * 2);
        framesSinceShrink = 0;
    } else if (++framesSinceShrink > 10L * kLongestSettle && settle > kFirstSettle) {
        settle /= 2;
        framesSinceShrink = 0;
    }
    // Take in the draws after them that have stood long enough.
    size_t grow = staticKeys.size();
    while (grow < commands.size() && commands[grow].age >= settle)
        ++grow;
    for (size_t i = staticKeys.size(); i < grow; ++i) {
        staticKeys.push_back(commands[i].key);
        staticBounds.push_back(commands[i].bounds);
        Invalidate(commands[i].bounds);
    }
    if (staticKeys.empty())
        layer = {};  // nothing to hold: no memory kept for it
    else if (layer.size() != static_cast<size_t>(w) * h)
        layer.assign(static_cast<size_t>(w) * h, 0);
    return staticKeys.size();
}

bool Frame::StaticLayerHolds(const compose::Box& r) const
{
    if (staticKeys.empty())
        return false;
    bool all = true;
    Grid(w, h).ForCells(r, [&](size_t i) { all = all && held[i]; });
    return all;
}

void Frame::RestoreStaticLayer(const compose::Surface& frame, const compose::Box& r) const
{
    const compose::Box c = r.Intersect({0, 0, std::min(w, frame.width), std::min(h, frame.height)});
    for (int y = c.y0; y < c.y1; ++y)
        std::memcpy(frame.pixels + static_cast<size_t>(y) * frame.pitch + c.x0,
                    layer.data() + static_cast<size_t>(y) * w + c.x0, static_cast<size_t>(c.x1 - c.x0) * 4);
}

void Frame::KeepStaticLayer(const compose::Surface& frame, const compose::Box& r)
{
    if (staticKeys.empty())
        return;
    const compose::Box c = r.Intersect({0, 0, std::min(w, frame.width), std::min(h, frame.height)});
    for (int y = c.y0; y < c.y1; ++y)
        std::memcpy(layer.data() + static_cast<size_t>(y) * w + c.x0,
                    frame.pixels + static_cast<size_t>(y) * frame.pitch + c.x0, static_cast<size_t>(c.x1 - c.x0) * 4);
    // Only whole cells count as held (a region's edge at the output's edge is a whole cell too).
    const Grid g(w, h);
    for (int y = c.y0 / kCell; y < (c.y1 + kCell - 1) / kCell; ++y)
        for (int x = c.x0 / kCell; x < (c.x1 + kCell - 1) / kCell; ++x) {
            const bool whole = x * kCell >= c.x0 && y * kCell >= c.y0 && std::min(w, (x + 1) * kCell) <= c.x1 &&
                               std::min(h, (y + 1) * kCell) <= c.y1;
            if (whole)
                held[static_cast<size_t>(y) * g.gw + x] = 1;
        }
}

void Frame::EndFrame()
{
    previous.swap(commands);
    commands.clear();
}

}  // namespace engine::retained
