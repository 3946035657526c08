/*
 * Draws filled shapes in two ways: as lists of triangles, and as anti-aliased coverage masks that
 * are cached and laid onto a software surface. The Renderer methods at the end drop empty input
 * and pass a Shape to DrawShape. For a mask, KeyOf reduces the shape and its transform to a key
 * without position plus a top-left pixel, ShapeMasks::Get finds or builds the mask for that key,
 * and Composite tints it into the frame. The key and corners given to Get must come from the same
 * KeyOf call. Where KeyOf returns false, Triangles still has an outline to offer.
 */
#include "engine/render/Shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Segments for a quarter turn, from the radius in output pixels: 20 gives 10, while anything under
// 10 gives 4 and anything from 64 up gives 32.
int ArcSegments(float radiusPx) { return std::clamp(static_cast<int>(radiusPx * 0.5f), 4, 32); }

// A convex outline as a fan around centre.
void Fan(std::vector<Vec2>& out, const Affine2D& m, const std::vector<Vec2>& pts, Vec2 centre)
{
    const Vec2 mid = m.Apply(centre);
    // The modulo joins the last point back to the first, so outlines are passed without repeating
    // their first point. The triangles cover the outline exactly only if centre sees every edge
    // from inside.
    for (size_t i = 0; i < pts.size(); ++i)
        out.insert(out.end(), {mid, m.Apply(pts[i]), m.Apply(pts[(i + 1) % pts.size()])});
}
}  // namespace

namespace shapes {

// Points in the shape's own coordinates, before any transform, whose minimum and maximum on each
// axis enclose the shape. They are not in outline order, so they can't be used as a polygon.
std::array<Vec2, 4> Extent(const Shape& s)
{
    switch (s.kind) {
    case ShapeKind::RoundedRect: {
        const Rect& r = s.rect;
        return {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}};
    }
    case ShapeKind::Circle: {
        const float x0 = s.from.x - s.radius, y0 = s.from.y - s.radius;
        const float x1 = s.from.x + s.radius, y1 = s.from.y + s.radius;
        return {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x0, y1}, Vec2{x1, y1}};
    }
    case ShapeKind::Ellipse:
    case ShapeKind::Polygon: {
        const Rect& r = s.rect;
        return {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}};
    }
    case ShapeKind::Line: break;
    }
    // The full thickness is used although the line reaches only half of it to each side, which
    // leaves a margin around the ends.
    const float t = s.thickness;
    return {Vec2{s.from.x - t, s.from.y - t}, Vec2{s.from.x + t, s.from.y + t}, Vec2{s.to.x - t, s.to.y - t},
            Vec2{s.to.x + t, s.to.y + t}};
}

// Writes output-space triangles, three points each, replacing what out held. A polygon needs its
// outline passed in, and without one the result is empty.
void Triangles(const Shape& s, const Affine2D& mm, std::vector<Vec2>& out, const std::vector<Vec2>* outline)
{
    out.clear();
    switch (s.kind) {
    case ShapeKind::Polygon:
        if (outline)
            Fan(out, mm, *outline, s.from);
        return;
    case ShapeKind::RoundedRect: {
        const Rect& r = s.rect;
        const float radius = s.radius;
        const int seg = ArcSegments(radius * mm.UniformScale());
        std::vector<Vec2> pts;
        // Top right, bottom right, bottom left, top left, with y pointing down. The quarter arcs
        // below start at -90 degrees and advance in the same order, so they form one continuous
        // outline. Another order would make the fan cross itself.
        const Vec2 centres[4] = {{r.x + r.w - radius, r.y + radius},
                                 {r.x + r.w - radius, r.y + r.h - radius},
                                 {r.x + radius, r.y + r.h - radius},
                                 {r.x + radius, r.y + radius}};
        for (int k = 0; k < 4; ++k) {
            const float a0 = -kPi / 2 + k * kPi / 2;
            // Both ends of each arc are included. The straight sides are never added on their own:
            // they are the steps from the end of one arc to the start of the next.
            for (int i = 0; i <= seg; ++i) {
                const float a = a0 + (kPi / 2) * i / seg;
                pts.push_back({centres[k].x + std::cos(a) * radius, centres[k].y + std::sin(a) * radius});
            }
        }
        Fan(out, mm, pts, {r.x + r.w / 2, r.y + r.h / 2});
        return;
    }
    case ShapeKind::Circle: {
        // The quarter-turn count times four keeps a full circle as smooth as a rounded corner of
        // the same radius: 20 pixels gives 40 segments.
        const int seg = 4 * ArcSegments(s.radius * mm.UniformScale());
        std::vector<Vec2> pts;
        for (int i = 0; i < seg; ++i) {
            const float a = 2 * kPi * i / seg;
            pts.push_back({s.from.x + std::cos(a) * s.radius, s.from.y + std::sin(a) * s.radius});
        }
        Fan(out, mm, pts, s.from);
        return;
    }
    case ShapeKind::Ellipse: {
        const Rect& r = s.rect;
        std::vector<Vec2> pts;
        // A fixed count, unlike the circle's, so the outline doesn't get finer as the scale grows.
        for (int i = 0; i < 48; ++i) {
            const float a = 2 * kPi * i / 48;
            pts.push_back({r.x + r.w / 2 + r.w / 2 * std::cos(a), r.y + r.h / 2 + r.h / 2 * std::sin(a)});
        }
        Fan(out, mm, pts, {r.x + r.w / 2, r.y + r.h / 2});
        return;
    }
    case ShapeKind::Line: {
        const Vec2 d = s.to - s.from;
        const float len = d.Length();
        // Half the thickness at right angles to the line: from (0,0) to (10,0) with thickness 4
        // this is (0,2), and the corners lie 2 above and below. A zero length would divide by
        // zero, which is why DrawLine turns such lines away.
        const Vec2 n{-d.y / len * s.thickness * 0.5f, d.x / len * s.thickness * 0.5f};
        const Vec2 a = mm.Apply(s.from + n), b = mm.Apply(s.to + n), e = mm.Apply(s.to - n), f = mm.Apply(s.from - n);
        out.insert(out.end(), {a, b, e, a, e, f});
        return;
    }
    }
}

namespace {
constexpr int kQ = 16;          // radii are kept in sixteenths of a pixel
constexpr int kMaxSide = 4096;  // larger shapes are left to the triangles
// Counts pixels, not bytes. At four bytes each, the largest mask takes 16 MiB.
constexpr long kMaxPixels = 4L << 20;

// The clamp comes before the conversion, so a huge value can't overflow the int (1e7 becomes
// 160000000) and a negative one becomes 0. For example 2.5 becomes 40.
int Q(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1e7f) * kQ)); }
// SDL's rasteriser puts a vertex on the whole pixel below it; the masks do the same, so that a
// shape's straight edges land where the reference puts them, and only its curves and slopes
// differ (by their anti-aliasing).
int Snap(float v) { return static_cast<int>(std::floor(std::clamp(v, -1e7f, 1e7f))); }

bool Near(float a, float b, float scale) { return std::fabs(a - b) <= 1e-4f * scale; }

// The columns of mm are orthogonal and of equal length: circles stay circles, lines keep a width.
bool Similarity(const Affine2D& mm, float& scale)
{
    // Squared column lengths, so the tolerances are relative to c0, which is squared as well.
    // Mirrored transforms pass too, since only lengths and the right angle are tested. scale is
    // written even when the result is false.
    const float c0 = mm.a * mm.a + mm.b * mm.b, c1 = mm.c * mm.c + mm.d * mm.d;
    scale = std::sqrt(c0);
    return scale > 0 && Near(c0, c1, c0) && std::fabs(mm.a * mm.c + mm.b * mm.d) <= 1e-4f * c0;
}

// The side limits are tested before the product, which therefore stays small enough not to
// overflow.
bool Fits(long w, long h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

// An output box (corners p0, p1 in any order) on whole pixels: its size and top-left pixel.
bool BoxKey(ShapeKind kind, Vec2 p0, Vec2 p1, MaskKey& key, int& x, int& y)
{
    // Each edge is snapped before the size is taken, so the size follows the snapped edges and not
    // the true width: edges at 10.7 and 20.2 give x = 10 and a width of 10, though they are 9.5
    // apart. The position goes to x and y and stays out of the key, so equal boxes elsewhere share
    // a mask.
    x = Snap(std::min(p0.x, p1.x));
    y = Snap(std::min(p0.y, p1.y));
    key.kind = kind;
    key.q[0] = Snap(std::max(p0.x, p1.x)) - x;
    key.q[1] = Snap(std::max(p0.y, p1.y)) - y;
    return Fits(key.q[0], key.q[1]);
}

// An ellipse's box on the output, kept to a sixteenth of a pixel: SDL puts each vertex of its
// outline on the whole pixel below, which on a curve comes to the shape half a pixel up and left.
bool EllipseKey(Vec2 p0, Vec2 p1, MaskKey& key, int& x, int& y)
{
    const float fx = std::min(p0.x, p1.x) - 0.5f, fy = std::min(p0.y, p1.y) - 0.5f;
    x = Snap(fx);
    y = Snap(fy);
    key.kind = ShapeKind::Ellipse;
    // Rounding can lift a fraction such as 0.98 to 16 sixteenths, which would belong to the next
    // pixel, so it is held at 15. With a left edge at 10.75, fx is 10.25, x is 10 and q[0] is 4.
    key.q[0] = std::min(kQ - 1, Q(fx - static_cast<float>(x)));
    key.q[1] = std::min(kQ - 1, Q(fy - static_cast<float>(y)));
    key.q[2] = Q(std::fabs(p1.x - p0.x));
    key.q[3] = Q(std::fabs(p1.y - p0.y));
    // Start fraction plus diameter, rounded up to whole pixels: q[0] = 4 and q[2] = 80 need (4 +
    // 80 + 15) / 16 = 6 columns for a width of 5. MakeMask sizes its mask by the same formula, so
    // the two must change together.
    return key.q[2] > 0 && key.q[3] > 0 &&
           Fits((key.q[0] + key.q[2] + kQ - 1) / kQ, (key.q[1] + key.q[3] + kQ - 1) / kQ);
}

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Signed distance (approximately, for an ellipse) from q to the ellipse of radii rx, ry about 0.
float EllipseDistance(float qx, float qy, float rx, float ry)
{
    // For equal radii the plain distance is exact and costs one root instead of two.
    if (std::fabs(rx - ry) < 1e-4f)
        return std::sqrt(qx * qx + qy * qy) - rx;
    // k is 1 on the ellipse, below 1 inside and above 1 outside. Dividing by the gradient term g
    // turns that into pixels: radii 10 and 5 with q at (12,0) give k = 1.2, g = 0.12 and a
    // distance of 2. At the centre g vanishes, so the shorter radius is returned as the depth.
    const float k = std::sqrt(qx * qx / (rx * rx) + qy * qy / (ry * ry));
    const float g = std::sqrt(qx * qx / (rx * rx * rx * rx) + qy * qy / (ry * ry * ry * ry));
    if (g < 1e-9f)
        return -std::min(rx, ry);
    return k * (k - 1) / g;
}

// White scaled by the coverage, with the same value in all four bytes: 0.5 gives 0x80808080.
// FindRows depends on no coverage being exactly 0 and full coverage being exactly 0xFFFFFFFF.
uint32_t Pixel(float coverage)
{
    const uint32_t v = static_cast<uint32_t>(std::clamp(coverage, 0.0f, 1.0f) * 255.0f + 0.5f);
    return v | (v << 8) | (v << 16) | (v << 24);
}

// Finds two runs per row for Composite: outer spans the pixels that aren't empty, inner those
// fully covered, with outer0 <= inner0 <= inner1 <= outer1. A row of coverages 0, 80, 255, 255, 40
// gives outer 1 to 5 and inner 2 to 4, ends excluded. It must run after the pixels are final.
void FindRows(Mask& m)
{
    m.rows.resize(static_cast<size_t>(m.h));
    for (int j = 0; j < m.h; ++j) {
        const uint32_t* row = m.pixels.data() + static_cast<size_t>(j) * m.w;
        Mask::Row& r = m.rows[static_cast<size_t>(j)];
        int a = 0, b = m.w;
        while (a < b && row[a] == 0)
            ++a;
        while (b > a && row[b - 1] == 0)
            --b;
        r.outer0 = a;
        r.outer1 = b;
        int i0 = a, i1 = b;
        while (i0 < i1 && row[i0] != 0xFFFFFFFFu)
            ++i0;
        while (i1 > i0 && row[i1 - 1] != 0xFFFFFFFFu)
            --i1;
        // A convex shape covers one run wholly; anything else is blended pixel by pixel.
        if (!std::all_of(row + i0, row + i1, [](uint32_t p) { return p == 0xFFFFFFFFu; }))
            i0 = i1 = a;
        r.inner0 = i0;
        r.inner1 = i1;
    }
}

// A convex quadrilateral (a line's rectangle with its corners on whole pixels): pixels its edges
// cross are sampled 8 × 8, the rest are wholly in or out.
void QuadMask(Mask& m, const Vec2 (&p)[4])
{
    // Twice the signed area. Its sign tells which way round the corners run, so the normals point
    // outward for either direction, including under a mirrored transform. KeyOf has already
    // refused quads of zero area.
    float area = 0;
    for (int k = 0; k < 4; ++k)
        area += Cross(p[k], p[(k + 1) % 4]);
    const float sign = area > 0 ? 1.0f : -1.0f;
    Vec2 normal[4];  // outward, unit; a corner that meets the next one has none
    float offset[4];
    bool edge[4];
    for (int k = 0; k < 4; ++k) {
        const Vec2 e = p[(k + 1) % 4] - p[k];
        const float len = e.Length();
        edge[k] = len > 0;
        normal[k] = edge[k] ? Vec2{e.y, -e.x} * (sign / len) : Vec2{};
        offset[k] = normal[k].x * p[k].x + normal[k].y * p[k].y;
    }
    // The largest signed distance to any edge's line, negative inside. Edges of no length are left
    // out, because their zero normal would give 0 and make interior points look as if they were on
    // the border.
    auto outside = [&](float x, float y) {
        float d = -1e9f;
        for (int k = 0; k < 4; ++k)
            if (edge[k])
                d = std::max(d, normal[k].x * x + normal[k].y * y - offset[k]);
        return d;
    };
    constexpr float kReach = 0.7072f;  // half a pixel's diagonal
    for (int j = 0; j < m.h; ++j)
        for (int i = 0; i < m.w; ++i) {
            const float out = outside(i + 0.5f, j + 0.5f);
            uint32_t& px = m.pixels[static_cast<size_t>(j) * m.w + i];
            // Beyond half a diagonal from one edge's line, no part of the pixel can be inside. It
            // keeps the 0 the caller filled the mask with, so the pixels must be cleared
            // beforehand.
            if (out >= kReach)
                continue;
            if (out <= -kReach) {
                px = 0xFFFFFFFFu;
                continue;
            }
            // Samples sit at the centres of an 8 by 8 subgrid, and one exactly on an edge counts
            // as inside. 32 hits of 64 give a coverage of 0.5.
            int hits = 0;
            for (int sy = 0; sy < 8; ++sy)
                for (int sx = 0; sx < 8; ++sx)
                    hits += outside(i + (sx + 0.5f) / 8, j + (sy + 0.5f) / 8) <= 0 ? 1 : 0;
            px = Pixel(static_cast<float>(hits) / 64);
        }
}
// A polygon with its corners on whole pixels, by the non-zero rule: exact across each row,
// 8 rows of samples down each pixel.
void PolygonMask(Mask& m, const std::vector<int>& corners)
{
    struct Edge {
        float y0, y1, x0, slope;  // top and bottom, x at the top, x per unit of y
        int dir;
    };
    std::vector<Edge> edges, active;
    const size_t n = corners.size() / 2;
    for (size_t k = 0; k < n; ++k) {
        const size_t l = (k + 1) % n;
        const float ax = static_cast<float>(corners[2 * k]), ay = static_cast<float>(corners[2 * k + 1]);
        const float bx = static_cast<float>(corners[2 * l]), by = static_cast<float>(corners[2 * l + 1]);
        // A level edge is never crossed by a row of samples, and its slope would divide by zero.
        if (ay == by)
            continue;
        // Edges are stored top down, and dir remembers which way the outline ran. The winding sum
        // needs that direction once the ends have been swapped.
        if (ay < by)
            edges.push_back({ay, by, ax, (bx - ax) / (by - ay), 1});
        else
            edges.push_back({by, ay, bx, (ax - bx) / (ay - by), -1});
    }
    constexpr int kRows = 8;
    constexpr float kPart = 1.0f / kRows;
    // Per row: the partly covered pixels at the ends of each run, and the change in whole
    // coverage where runs start and stop (summed along the row at the end).
    std::vector<float> cover(static_cast<size_t>(m.w)), step(static_cast<size_t>(m.w) + 1);
    std::vector<std::pair<float, int>> cross;
    for (int j = 0; j < m.h; ++j) {
        active.clear();
        for (const Edge& e : edges)
            if (e.y0 < j + 1.0f && e.y1 > static_cast<float>(j))
                active.push_back(e);
        if (active.empty())
            continue;
        std::fill(cover.begin(), cover.end(), 0.0f);
        std::fill(step.begin(), step.end(), 0.0f);
        for (int s = 0; s < kRows; ++s) {
            // Samples lie at 1/16, 3/16 and so on within the pixel, never on a whole y where the
            // corners are. A sample row therefore can't pass through a corner and count two edges
            // there.
            const float ys = j + (s + 0.5f) / kRows;
            cross.clear();
            for (const Edge& e : active)
                if (e.y0 <= ys && ys < e.y1)
                    cross.push_back({e.x0 + (ys - e.y0) * e.slope, e.dir});
            std::sort(cross.begin(), cross.end());
            int winding = 0;
            // Crossings are taken left to right, and the span up to the next one is filled while
            // the winding is not 0. Overlapping parts of an outline running the same way are thus
            // filled once and not cut out.
            for (size_t c = 0; c + 1 < cross.size(); ++c) {
                winding += cross[c].second;
                if (winding == 0)
                    continue;
                const float xa = std::max(0.0f, cross[c].first), xb = std::min(static_cast<float>(m.w), cross[c + 1].first);
                if (xb <= xa)
                    continue;
                const int i0 = static_cast<int>(xa), i1 = static_cast<int>(xb);
                if (i0 == i1) {
                    cover[static_cast<size_t>(i0)] += (xb - xa) * kPart;
                    continue;
                }
                // A run from 2.25 to 5.5 adds 0.75 of an eighth to pixel 2 and half of one to
                // pixel 5, while step turns a full eighth on at 3 and off at 5. If all eight rows
                // agree, pixels 2 to 5 end at 0.75, 1, 1 and 0.5.
                cover[static_cast<size_t>(i0)] += (i0 + 1 - xa) * kPart;
                step[static_cast<size_t>(i0) + 1] += kPart;
                step[static_cast<size_t>(i1)] -= kPart;
                // A run reaching the right edge has i1 == m.w. step has one extra slot for that,
                // cover doesn't.
                if (i1 < m.w)
                    cover[static_cast<size_t>(i1)] += (xb - i1) * kPart;
            }
        }
        // Eighths add up exactly in a float, so a pixel inside all eight rows reaches exactly 1
        // and the sum returns to exactly 0 behind the last run.
        float whole = 0;
        for (int i = 0; i < m.w; ++i) {
            whole += step[static_cast<size_t>(i)];
            m.pixels[static_cast<size_t>(j) * m.w + i] = Pixel(cover[static_cast<size_t>(i)] + whole);
        }
    }
}
}  // namespace

// Returns false when the shape can't have a mask at this transform or size. key, x and y may then
// be partly written and must not be used. corners is filled for polygons alone and is empty for
// the rest.
bool KeyOf(const Shape& s, const Affine2D& mm, MaskKey& key, int& x, int& y, const std::vector<Vec2>* outline,
           std::vector<int>& corners)
{
    // Slots a kind doesn't use must hold the same value every time. Leftovers from another shape
    // would make equal shapes hash and compare as different.
    key = {};
    corners.clear();
    const bool straight = mm.IsAxisAligned();
    // A quarter turn swaps the axes but leaves a box a box, so two opposite corners still describe
    // it.
    const bool quarter = std::fabs(mm.a) < 1e-6f && std::fabs(mm.d) < 1e-6f;
    switch (s.kind) {
    case ShapeKind::RoundedRect: {
        if (!straight && !quarter)
            return false;
        const Rect& r = s.rect;
        if (!BoxKey(s.kind, mm.Apply({r.x, r.y}), mm.Apply({r.x + r.w, r.y + r.h}), key, x, y))
            return false;
        // One of the two terms is about zero for a straight or quarter-turned transform, so the
        // sum is the scale along that output axis. Under a quarter turn with scale 2, a radius of
        // 6 becomes 12 pixels, stored as 192.
        key.q[2] = Q(s.radius * (std::fabs(mm.a) + std::fabs(mm.c)));
        key.q[3] = Q(s.radius * (std::fabs(mm.b) + std::fabs(mm.d)));
        return true;
    }
    case ShapeKind::Ellipse: {
        if (!straight && !quarter)
            return false;
        const Rect& r = s.rect;
        return EllipseKey(mm.Apply({r.x, r.y}), mm.Apply({r.x + r.w, r.y + r.h}), key, x, y);
    }
    case ShapeKind::Circle: {
        float scale = 0;
        Vec2 half;
        // Tested first so that a circle under any rotation keeps a single radius. Only unequal
        // scaling along the axes makes it a real ellipse. Either way it is keyed as an Ellipse and
        // shares masks with ellipses of the same size.
        if (Similarity(mm, scale))
            half = {s.radius * scale, s.radius * scale};
        else if (straight)
            half = {s.radius * std::fabs(mm.a), s.radius * std::fabs(mm.d)};
        else
            return false;
        const Vec2 c = mm.Apply(s.from);
        return EllipseKey(c - half, c + half, key, x, y);
    }
    case ShapeKind::Polygon: {
        // Any placement: the corners are placed one by one, as SDL is handed them.
        if (!outline || outline->size() < 3)
            return false;
        // The limits start beyond anything Snap can return (its clamp stops at 1e7), so the first
        // corner replaces all four.
        int x1 = -(1 << 30), y1 = -(1 << 30);
        x = y = 1 << 30;
        for (Vec2 p : *outline) {
            const Vec2 q = mm.Apply(p);
            corners.push_back(Snap(q.x));
            corners.push_back(Snap(q.y));
            x = std::min(x, corners[corners.size() - 2]);
            y = std::min(y, corners.back());
            x1 = std::max(x1, corners[corners.size() - 2]);
            y1 = std::max(y1, corners.back());
        }
        // The corners are made relative to the box before they are mixed in, so the same polygon
        // elsewhere gives the same hash. The hash is split over q[3] and q[4]. Different polygons
        // may still collide, so the corners travel beside the key and are compared in Get.
        uint64_t h = 1469598103934665603ull;
        for (size_t k = 0; k < corners.size(); ++k) {
            corners[k] -= k % 2 == 0 ? x : y;
            h = (h ^ static_cast<uint32_t>(corners[k])) * 1099511628211ull;
        }
        key.kind = ShapeKind::Polygon;
        key.q[0] = x1 - x;
        key.q[1] = y1 - y;
        key.q[2] = static_cast<int>(outline->size());
        key.q[3] = static_cast<int>(h);
        key.q[4] = static_cast<int>(h >> 32);
        return Fits(key.q[0], key.q[1]);
    }
    case ShapeKind::Line: {
        float scale = 0;
        if (!Similarity(mm, scale))
            return false;
        // The corners SDL is handed (Triangles), each on its whole pixel.
        const Vec2 d = s.to - s.from;
        const float len = d.Length();
        const Vec2 n{-d.y / len * s.thickness * 0.5f, d.x / len * s.thickness * 0.5f};
        const Vec2 c[4] = {mm.Apply(s.from + n), mm.Apply(s.to + n), mm.Apply(s.to - n), mm.Apply(s.from - n)};
        int cx[4], cy[4];
        for (int k = 0; k < 4; ++k) {
            cx[k] = Snap(c[k].x);
            cy[k] = Snap(c[k].y);
        }
        x = *std::min_element(cx, cx + 4);
        y = *std::min_element(cy, cy + 4);
        key.kind = ShapeKind::Line;
        for (int k = 0; k < 4; ++k) {
            key.q[2 * k] = cx[k] - x;
            key.q[2 * k + 1] = cy[k] - y;
        }
        // Twice the signed area of the snapped corners, where the modulo 8 wraps to the first
        // corner. A thin line can collapse: sides at y = 10.1 and 10.6 both snap to 10, the area
        // is 0, and the line goes without a mask because QuadMask would have no inside to find.
        long area2 = 0;
        for (int k = 0; k < 4; ++k)
            area2 += static_cast<long>(key.q[2 * k]) * key.q[(2 * k + 3) % 8] -
                     static_cast<long>(key.q[(2 * k + 2) % 8]) * key.q[2 * k + 1];
        return area2 != 0 && Fits(*std::max_element(cx, cx + 4) - x, *std::max_element(cy, cy + 4) - y);
    }
    }
    return false;
}

// Expects a key that KeyOf accepted, with its corners if it is a polygon. Each branch ends with
// FindRows, without which Composite has no runs to read.
Mask MakeMask(const MaskKey& key, const std::vector<int>& corners)
{
    Mask m;
    if (key.kind == ShapeKind::Polygon) {
        m.w = key.q[0];
        m.h = key.q[1];
        m.pixels.assign(static_cast<size_t>(m.w) * m.h, 0);
        PolygonMask(m, corners);
        FindRows(m);
        return m;
    }
    if (key.kind == ShapeKind::Line) {
        Vec2 p[4];
        for (int k = 0; k < 4; ++k) {
            p[k] = {static_cast<float>(key.q[2 * k]), static_cast<float>(key.q[2 * k + 1])};
            m.w = std::max(m.w, key.q[2 * k]);
            m.h = std::max(m.h, key.q[2 * k + 1]);
        }
        m.pixels.assign(static_cast<size_t>(m.w) * m.h, 0);
        QuadMask(m, p);
        FindRows(m);
        return m;
    }
    if (key.kind == ShapeKind::Ellipse) {
        const float x0 = static_cast<float>(key.q[0]) / kQ, y0 = static_cast<float>(key.q[1]) / kQ;
        const float rx = static_cast<float>(key.q[2]) / kQ / 2, ry = static_cast<float>(key.q[3]) / kQ / 2;
        m.w = (key.q[0] + key.q[2] + kQ - 1) / kQ;
        m.h = (key.q[1] + key.q[3] + kQ - 1) / kQ;
        m.pixels.resize(static_cast<size_t>(m.w) * m.h);
        // Tiny ones cover no more than their box does.
        const float most = std::min(1.0f, 2 * rx) * std::min(1.0f, 2 * ry);
        const float cx = x0 + rx, cy = y0 + ry;
        // Used only where the shrunken ellipse exists. That takes both radii above 0.75, where
        // most is 1, so these pixels are fully white and FindRows can put them in the inner run.
        const uint32_t full = Pixel(most);
        for (int j = 0; j < m.h; ++j) {
            // Per row, only the pixels between the ellipses grown and shrunk by a little more
            // than half a pixel are worked out; outside the one nothing, inside the other all.
            const float dy = j + 0.5f - cy;
            auto halfWidth = [dy](float ax, float ay) {
                // -1 means the row misses this ellipse or its radii have shrunk to nothing. As
                // inner it makes the test against |dx| fail for every pixel, so the whole row is
                // worked out.
                const float t = 1 - dy * dy / (ay * ay);
                return ax > 0 && ay > 0 && t > 0 ? ax * std::sqrt(t) : -1.0f;
            };
            const float outer = halfWidth(rx + 0.75f, ry + 0.75f), inner = halfWidth(rx - 0.75f, ry - 0.75f);
            if (outer < 0)
                continue;
            const int i0 = std::max(0, static_cast<int>(std::floor(cx - outer - 0.5f)));
            const int i1 = std::min(m.w, static_cast<int>(std::ceil(cx + outer + 0.5f)));
            uint32_t* row = m.pixels.data() + static_cast<size_t>(j) * m.w;
            for (int i = i0; i < i1; ++i) {
                const float dx = i + 0.5f - cx;
                // An edge through the pixel's centre gives 0.5, and one a quarter of a pixel short
                // of it gives 0.25. Half a pixel or more to either side gives none or all.
                row[i] = std::fabs(dx) <= inner ? full
                                                : Pixel(std::min(most, 0.5f - EllipseDistance(dx, dy, rx, ry)));
            }
        }
        FindRows(m);
        return m;
    }
    // What remains is the rounded rectangle, which starts wholly covered and has only its corners
    // reduced.
    m.w = key.q[0];
    m.h = key.q[1];
    m.pixels.assign(static_cast<size_t>(m.w) * m.h, 0xFFFFFFFFu);
    const auto px = [&](int i, int j) -> uint32_t& { return m.pixels[static_cast<size_t>(j) * m.w + i]; };
    const float w = static_cast<float>(m.w), h = static_cast<float>(m.h);
    // Pixels nearer a corner's centre than its radius on both axes take the curve's coverage;
    // the rest of the box is covered wholly.
    const float rx = std::min(static_cast<float>(key.q[2]) / kQ, w / 2);
    // Snapping can leave the box smaller than the radii assume. Capping them at half a side stops
    // opposite corners from overlapping: a radius of 10 in a box 19 wide becomes 9.5.
    const float ry = std::min(static_cast<float>(key.q[3]) / kQ, h / 2);
    if (rx > 0 && ry > 0) {
        const int bandX = std::min(m.w, static_cast<int>(std::ceil(rx))), bandY = std::min(m.h, static_cast<int>(std::ceil(ry)));
        for (int j = 0; j < m.h; ++j) {
            const float py = j + 0.5f;
            const bool top = j < bandY, bottom = j >= m.h - bandY;
            if (!top && !bottom)
                continue;
            // The corner centre's y for rows within the curve, otherwise the row's own y. With the
            // same rule for cx below, an equal value on either axis marks a straight side, which
            // stays white.
            const float cy = top && py < ry ? ry : (bottom && py > h - ry ? h - ry : py);
            for (int i = 0; i < m.w; ++i) {
                if (i >= bandX && i < m.w - bandX)
                    continue;
                const float pxc = i + 0.5f;
                const float cx = pxc < rx ? rx : (pxc > w - rx ? w - rx : pxc);
                if (cx == pxc || cy == py)
                    continue;
                px(i, j) = Pixel(0.5f - EllipseDistance(pxc - cx, py - cy, rx, ry));
            }
        }
    }
    FindRows(m);
    return m;
}

// x and y give the output pixel of the mask's top-left corner. The clip is cut to the mask first,
// so the row indices below stay inside it.
void Composite(const compose::Surface& frame, const Mask& mask, int x, int y, compose::Box clip, compose::Tint c)
{
    clip = clip.Intersect({x, y, x + mask.w, y + mask.h});
    if (clip.Empty() || c.a == 0)
        return;
    // Rows with the same runs (the straight sides) go as one block.
    for (int j = clip.y0 - y; j < clip.y1 - y;) {
        const Mask::Row& r = mask.rows[static_cast<size_t>(j)];
        int k = j + 1;
        while (k < clip.y1 - y) {
            const Mask::Row& o = mask.rows[static_cast<size_t>(k)];
            // Equal runs say nothing about the partly covered pixels themselves. Those are still
            // read from their own mask rows, as blend steps through the source by mask.w.
            if (o.outer0 != r.outer0 || o.inner0 != r.inner0 || o.inner1 != r.inner1 || o.outer1 != r.outer1)
                break;
            ++k;
        }
        const uint32_t* src = mask.pixels.data() + static_cast<size_t>(j) * mask.w;
        const int rows = k - j, top = y + j;
        auto blend = [&](int i0, int i1) {
            if (i1 > i0)
                compose::Blend(frame, src + i0, mask.w, i1 - i0, rows, x + i0, top, clip, c, false);
        };
        // An opaque colour fills the covered run; a translucent one blends the whole row at
        // once (the run's mask pixels are white, which blends to the same bytes).
        if (r.inner1 > r.inner0 && c.a == 255) {
            blend(r.outer0, r.inner0);
            compose::Fill(frame, {x + r.inner0, top, x + r.inner1, top + rows}, clip, c.r, c.g, c.b, c.a, false);
            blend(r.inner1, r.outer1);
        } else {
            blend(r.outer0, r.outer1);
        }
        j = k;
    }
}

}  // namespace shapes

// Mixes every slot in order, so keys that differ only by swapped values, such as width and height,
// generally land apart.
size_t ShapeMasks::KeyHash::operator()(const shapes::MaskKey& k) const
{
    size_t h = static_cast<size_t>(k.kind);
    for (int v : k.q)
        h ^= static_cast<size_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// The reference points into the cache. A later Get, SetLimit or Clear may erase the mask, so it
// has to be drawn before any of them.
const shapes::Mask& ShapeMasks::Get(const shapes::MaskKey& key, const std::vector<int>& corners)
{
    if (auto it = masks.find(key); it != masks.end()) {
        if (it->second.corners == corners) {
            ++hits;
            // Moves the node to the newest end without copying it, so the iterator stored in the
            // entry stays valid.
            lru.splice(lru.end(), lru, it->second.lru);
            return it->second.mask;
        }
        // Another polygon with the same hash: this one takes its place.
        bytes -= it->second.mask.pixels.size() * 4 + it->second.mask.rows.size() * sizeof(shapes::Mask::Row);
        lru.erase(it->second.lru);
        masks.erase(it);
    }
    ++misses;
    Entry e{shapes::MakeMask(key, corners), corners, {}};
    bytes += e.mask.pixels.size() * 4 + e.mask.rows.size() * sizeof(shapes::Mask::Row);
    lru.push_back(key);
    e.lru = std::prev(lru.end());
    // The entry's list position and its byte count are settled before it is moved into the map.
    // Evict can't remove it, since its key is the last in the list.
    const shapes::Mask& m = masks.emplace(key, std::move(e)).first->second.mask;
    Evict();
    return m;
}

// Takes effect at once. Even a limit of 0 leaves the most recently used mask in place.
void ShapeMasks::SetLimit(size_t b)
{
    limit = b;
    Evict();
}

void ShapeMasks::Clear()
{
    masks.clear();
    lru.clear();
    bytes = 0;
}

void ShapeMasks::Evict()
{
    // The newest mask stays, whatever its size: it is about to be drawn.
    while (bytes > limit && lru.size() > 1) {
        // The front is the key used longest ago. lru and masks are changed together everywhere
        // here, so the lookup finds its entry. The bytes taken off must be the same sum Get added,
        // or the total drifts.
        auto it = masks.find(lru.front());
        bytes -= it->second.mask.pixels.size() * 4 + it->second.mask.rows.size() * sizeof(shapes::Mask::Row);
        masks.erase(it);
        lru.pop_front();
    }
}

void Renderer::FillRoundedRect(const Rect& r, float radius, const Affine2D& m, Color color)
{
    // A radius can't exceed half the shorter side: 8 on a 30 by 10 box becomes 5, giving fully
    // round ends. Half a unit or less is drawn as a plain rectangle.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (radius <= 0.5f) {
        FillRect(r, m, color);
        return;
    }
    DrawShape(Shape::RoundedRect(r, radius), m, color);
}

void Renderer::FillCircle(Vec2 centre, float radius, const Affine2D& m, Color color)
{
    if (radius <= 0)
        return;
    DrawShape(Shape::Circle(centre, radius), m, color);
}

void Renderer::FillEllipse(const Rect& box, const Affine2D& m, Color color)
{
    if (box.w <= 0 || box.h <= 0)
        return;
    DrawShape(Shape::Ellipse(box), m, color);
}

void Renderer::FillPolygon(const std::vector<Vec2>& outline, Vec2 centre, const Affine2D& m, Color color)
{
    if (outline.size() < 3)
        return;
    // Bounds in the outline's own coordinates, started from its first point, which the size check
    // above guarantees. They go along as the shape's box, while the points themselves are passed
    // separately.
    float x0 = outline[0].x, y0 = outline[0].y, x1 = x0, y1 = y0;
    for (Vec2 p : outline) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    DrawShape(Shape::Polygon({x0, y0, x1 - x0, y1 - y0}, centre), m, color, &outline);
}

void Renderer::DrawLine(Vec2 from, Vec2 to, float thickness, const Affine2D& m, Color color)
{
    // Both KeyOf and Triangles divide by the length to get the line's normal, so a line with equal
    // ends must stop here.
    if ((to - from).Length() <= 0 || thickness <= 0)
        return;
    DrawShape(Shape::Line(from, to, thickness), m, color);
}

}  // namespace engine
