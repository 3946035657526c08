// Shapes on the cached software path: anti-aliased coverage masks against a plain supersampled
// rasterisation of the exact shape (its corners on the whole pixels SDL's rasteriser puts them
// on), and the masks kept for the next draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

using namespace engine;

namespace {
// Output side in pixels and also the design size, so an untransformed shape's numbers are pixel
// positions.
constexpr int kSize = 160;
const Color kBack{0.15f, 0.25f, 0.35f, 1};

// Whether a point is inside the exact shape (no tessellation).
using Inside = std::function<bool(float x, float y)>;

Inside InRoundedRect(Rect r, float radius)
{
    // Half the smaller side is the largest radius that keeps the clamp bounds below in order. For
    // {20, 30, 60, 40} a radius of 50 becomes 20, so the corner centres lie at x 40 and 60, both
    // with y 50.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    return [=](float x, float y) {
        if (x < r.x || y < r.y || x > r.x + r.w || y > r.y + r.h)
            return false;
        // The nearest point of the rectangle spanned by the corner centres. In that box (22, 32)
        // is nearest to (40, 50), and 18 * 18 + 18 * 18 = 648 is more than 400, so it is outside.
        const float cx = std::clamp(x, r.x + radius, r.x + r.w - radius);
        const float cy = std::clamp(y, r.y + radius, r.y + r.h - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Inside InEllipse(Vec2 c, float rx, float ry)
{
    return [=](float x, float y) { return (x - c.x) * (x - c.x) / (rx * rx) + (y - c.y) * (y - c.y) / (ry * ry) <= 1; };
}

// A shape's box with its corners on the whole pixels below them, where SDL's rasteriser puts them.
Rect Snapped(Rect r)
{
    // The far edges are floored, not the size: {10.4, 12.7, 100.3, 50.6} ends at 110.7 and 63.3,
    // which gives {10, 12, 100, 51}.
    const float x0 = std::floor(r.x), y0 = std::floor(r.y);
    return {x0, y0, std::floor(r.x + r.w) - x0, std::floor(r.y + r.h) - y0};
}

// SDL's rasteriser puts each vertex of an outline on the whole pixel below it: on a curve that
// comes to the shape half a pixel up and left.
Inside InShiftedEllipse(Vec2 c, float rx, float ry) { return InEllipse({c.x - 0.5f, c.y - 0.5f}, rx, ry); }

// A polygon with each corner on its whole pixel (even-odd rule).
Inside InSnappedPolygon(std::vector<Vec2> q)
{
    for (Vec2& p : q)
        p = {std::floor(p.x), std::floor(p.y)};
    return [=](float x, float y) {
        bool in = false;
        // l trails k by one corner and starts at the last, so the closing edge is tested too. Both
        // ends answer the same question, q.y > y, so a level edge is skipped and the division is
        // never by zero.
        for (size_t k = 0, l = q.size() - 1; k < q.size(); l = k++)
            if ((q[k].y > y) != (q[l].y > y) && x < q[k].x + (y - q[k].y) * (q[l].x - q[k].x) / (q[l].y - q[k].y))
                in = !in;
        return in;
    };
}

// A line's rectangle.
Inside InSnappedLine(Vec2 a, Vec2 b, float t)
{
    const Vec2 d = b - a;
    // d turned by a right angle and cut to half the thickness; a and b must differ, or the length
    // is zero. A level line at y 80.4 with thickness 1.5 has edges at 79.65 and 81.15, snapped to
    // 79 and 81, so it fills two whole rows.
    const Vec2 n = Vec2{-d.y, d.x} * (t / 2 / d.Length());
    return InSnappedPolygon({a + n, b + n, b - n, a - n});
}

std::vector<Vec2> Star(Vec2 c, float r)
{
    std::vector<Vec2> p;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting at the top, on the outer radius for even i and
        // the inner for odd.
        const float a = -1.5708f + 3.14159f * static_cast<float>(i) / 5, k = i % 2 == 0 ? r : r * 0.45f;
        p.push_back({c.x + k * std::cos(a), c.y + k * std::sin(a)});
    }
    return p;
}

// draw may apply a transform of its own, while inside has to state where the shape ends up after
// it; clip repeats the clip that draw pushes.
struct Case {
    std::string name;
    std::function<void(Renderer&)> draw;
    Inside inside;  // in output pixels
    Color color;
    Rect clip{0, 0, kSize, kSize};
};

class ShapesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        r = Renderer::CreateHeadless(kSize, kSize);
        ASSERT_TRUE(r);
        r->SetDesignSize({kSize, kSize});
        r->SetClearColor(kBack);
        r->SetRetained(false);  // every frame draws every shape
    }
    std::vector<uint8_t> Frame(const std::function<void(Renderer&)>& draw)
    {
        const int id = r->AddLayer(0, draw);
        r->RenderFrame();
        r->RemoveLayer(id);
        return r->ReadPixels();
    }
    std::unique_ptr<Renderer> r;
};

// Each pixel's coverage by 16 × 16 samples, blended over the clear colour.
std::vector<float> Reference(const Case& c)
{
    std::vector<float> out(static_cast<size_t>(kSize) * kSize * 3);
    const float back[3] = {kBack.r, kBack.g, kBack.b}, col[3] = {c.color.r, c.color.g, c.color.b};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int hits = 0;
            // The far edges are exclusive: {40, 40, 50, 50} keeps pixels 40 to 89. A clipped pixel
            // takes no samples and stays the clear colour.
            const bool clipped = x < c.clip.x || y < c.clip.y || x >= c.clip.x + c.clip.w || y >= c.clip.y + c.clip.h;
            for (int j = 0; j < 16 && !clipped; ++j)
                for (int i = 0; i < 16; ++i)
                    hits += c.inside(x + (i + 0.5f) / 16, y + (j + 0.5f) / 16) ? 1 : 0;
            // Half covered by a colour of alpha 0.4 gives 128 / 256 * 0.4 = 0.2, so a red of 1
            // over 0.15 becomes 0.32.
            const float a = c.color.a * static_cast<float>(hits) / 256;
            for (int k = 0; k < 3; ++k)
                out[(static_cast<size_t>(y) * kSize + x) * 3 + k] = back[k] * (1 - a) + col[k] * a;
        }
    return out;
}
}  // namespace

TEST_F(ShapesTest, MasksMatchASupersampledRasterisationOfTheExactShape)
{
    const Color red{0.9f, 0.1f, 0.2f, 1}, glass{1, 1, 0.6f, 0.4f};
    const Affine2D I;
    // Scales first, then moves: (10, 10) goes to (18.3, 20.7) and a radius of 8 becomes 12, the
    // numbers the scaled rectangle expects.
    const Affine2D scaled = Affine2D::Translate({3.3f, 5.7f}) * Affine2D::Scale({1.5f, 1.5f});
    // The tiny rectangle expects a radius of 0.9, half its height of 1.8 before snapping; its
    // snapped box is 2 by 2 and would allow the full 1.
    const std::vector<Case> cases = {
        {"rounded rect, radius 0", [&](Renderer& rr) { rr.FillRoundedRect({20, 30, 70, 40}, 0, I, red); },
         InRoundedRect({20, 30, 70, 40}, 0), red},
        {"rounded rect, fractional place and size",
         [&](Renderer& rr) { rr.FillRoundedRect({10.4f, 12.7f, 100.3f, 50.6f}, 12.5f, I, red); },
         InRoundedRect(Snapped({10.4f, 12.7f, 100.3f, 50.6f}), 12.5f), red},
        {"rounded rect, radius past half the side",
         [&](Renderer& rr) { rr.FillRoundedRect({20.25f, 30.5f, 60, 40}, 50, I, red); },
         InRoundedRect(Snapped({20.25f, 30.5f, 60, 40}), 50), red},
        {"rounded rect, tiny", [&](Renderer& rr) { rr.FillRoundedRect({50.3f, 50.6f, 2.5f, 1.8f}, 1, I, red); },
         InRoundedRect(Snapped({50.3f, 50.6f, 2.5f, 1.8f}), 0.9f), red},
        {"rounded rect, scaled", [&](Renderer& rr) { rr.FillRoundedRect({10, 10, 60, 30}, 8, scaled, red); },
         InRoundedRect(Snapped({18.3f, 20.7f, 90, 45}), 12), red},
        {"rounded rect, translucent",
         [&](Renderer& rr) { rr.FillRoundedRect({30.5f, 40.5f, 90, 70}, 20, I, glass); },
         InRoundedRect(Snapped({30.5f, 40.5f, 90, 70}), 20), glass},
        {"circle, fractional centre", [&](Renderer& rr) { rr.FillCircle({80.37f, 60.81f}, 30.2f, I, red); },
         InShiftedEllipse({80.37f, 60.81f}, 30.2f, 30.2f), red},
        {"circle, tiny", [&](Renderer& rr) { rr.FillCircle({40.5f, 40.5f}, 1.2f, I, red); },
         InShiftedEllipse({40.5f, 40.5f}, 1.2f, 1.2f), red},
        {"circle, clipped",
         [&](Renderer& rr) {
             rr.PushClip({40, 40, 50, 50}, I);
             rr.FillCircle({60.3f, 60.6f}, 35, I, glass);
             rr.PopClip();
         },
         InShiftedEllipse({60.3f, 60.6f}, 35, 35), glass, {40, 40, 50, 50}},
        {"ellipse", [&](Renderer& rr) { rr.FillEllipse({30.5f, 40.25f, 90, 50}, I, red); },
         InShiftedEllipse({75.5f, 65.25f}, 45, 25), red},
        {"line, diagonal", [&](Renderer& rr) { rr.DrawLine({20.5f, 30.2f}, {130.7f, 110.1f}, 9.3f, I, red); },
         InSnappedLine({20.5f, 30.2f}, {130.7f, 110.1f}, 9.3f), red},
        {"star, scaled",
         [&](Renderer& rr) { rr.FillPolygon(Star({40, 40}, 30), {40, 40}, scaled, red); },
         InSnappedPolygon(Star({63.3f, 65.7f}, 45)), red},
        {"line, thin and level", [&](Renderer& rr) { rr.DrawLine({10.2f, 80.4f}, {150.1f, 80.4f}, 1.5f, I, red); },
         InSnappedLine({10.2f, 80.4f}, {150.1f, 80.4f}, 1.5f), red},
    };
    for (const Case& c : cases) {
        const auto got = Frame(c.draw);
        const auto want = Reference(c);
        // The worst channel may be off by 0.06, about 15 of 255 levels, which bounds the error at
        // a single edge pixel; the mean over the whole frame must stay below about half a level,
        // which catches a small error spread widely.
        double worst = 0, sum = 0;
        for (size_t p = 0; p < want.size() / 3; ++p)
            for (size_t k = 0; k < 3; ++k) {
                const double d = std::fabs(got[p * 4 + k] / 255.0 - want[p * 3 + k]);
                worst = std::max(worst, d);
                sum += d;
            }
        EXPECT_LT(worst, 0.06) << c.name;
        EXPECT_LT(sum / static_cast<double>(want.size()), 0.002) << c.name;
    }
}

TEST_F(ShapesTest, ASecondDrawReusesTheMaskAndAnotherRadiusDoesNot)
{
    const Affine2D I;
    auto draw = [&](float x, float radius) {
        return [=](Renderer& rr) { rr.FillRoundedRect({x, 20, 80, 50}, radius, I, Color::White()); };
    };
    Frame(draw(10.25f, 14));
    // A copy, since the counters go on growing over the frames that follow.
    const RenderStats first = r->Stats();
    EXPECT_EQ(first.shapeMasks, 1u);
    Frame(draw(10.25f, 14));
    // 30.75 to 110.75 snaps to 30 and 110, and 10.25 to 90.25 snaps to 10 and 90: both are 80
    // wide, so one mask fits both.
    Frame(draw(30.75f, 14));  // elsewhere, on the same whole pixels' grid
    EXPECT_EQ(r->Stats().shapeMaskMisses, first.shapeMaskMisses);
    EXPECT_EQ(r->Stats().shapeMaskHits, first.shapeMaskHits + 2);
    Frame(draw(10.25f, 14.5f));  // the radius keeps its fraction of a pixel
    EXPECT_EQ(r->Stats().shapeMaskMisses, first.shapeMaskMisses + 1);
}

TEST_F(ShapesTest, ATurnedRectangleFallsBackToTrianglesAndTheReferencePathKeepsSdlsShapes)
{
    const Affine2D turned = Affine2D::FromPlacement({80, 80}, {40, 25}, {1, 1}, 30);
    const auto px = Frame([&](Renderer& rr) { rr.FillRoundedRect({0, 0, 80, 50}, 10, turned, Color::White()); });
    EXPECT_EQ(r->Stats().shapeMasks, 0u);
    // A mask count of zero would also hold if nothing were drawn, so the red byte at (80, 80) is
    // read; the clear colour alone would leave it near 38.
    EXPECT_GT(px[(80 * kSize + 80) * 4], 250) << "the turned rectangle is drawn";
    r->SetPixelPath(PixelPath::Sdl);
    // This circle is not turned, so it is the pixel path and not the transform that keeps the
    // count at zero.
    Frame([&](Renderer& rr) { rr.FillCircle({80, 80}, 30, Affine2D(), Color::White()); });
    EXPECT_EQ(r->Stats().shapeMasks, 0u);
}
