// The renderer's filled shapes (rounded rectangles, circles and ellipses, thick lines): what
// describes one, the output box it may touch, the triangles SDL's rasteriser fills for it, and
// the anti-aliased coverage masks the software frame composites instead.
//
// Engine-internal. Threading: the functions are pure; a ShapeMasks is used by one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Affine2D.h"
#include "engine/render/Compositor.h"

namespace engine {

enum class ShapeKind : int { RoundedRect = 3, Circle = 4, Line = 5, Ellipse = 7, Polygon = 8 };

// One shape in local units. Every field is 4 bytes, so the struct hashes as plain bytes.
struct Shape {
    ShapeKind kind = ShapeKind::RoundedRect;
    Rect rect;            // rounded rectangle; the box an ellipse fills; a polygon's bounding box
    float radius = 0;     // corner radius (already clamped to half the shorter side), circle radius
    Vec2 from, to;        // a line's ends; a circle's centre and the point a polygon fans from are `from`
    float thickness = 0;  // a line's

    static Shape RoundedRect(const Rect& r, float radius) { return {ShapeKind::RoundedRect, r, radius, {}, {}, 0}; }
    static Shape Circle(Vec2 centre, float radius) { return {ShapeKind::Circle, {}, radius, centre, {}, 0}; }
    static Shape Line(Vec2 from, Vec2 to, float thickness) { return {ShapeKind::Line, {}, 0, from, to, thickness}; }
    static Shape Ellipse(const Rect& box) { return {ShapeKind::Ellipse, box, 0, {}, {}, 0}; }
    static Shape Polygon(const Rect& box, Vec2 centre) { return {ShapeKind::Polygon, box, 0, centre, {}, 0}; }
};
static_assert(sizeof(Shape) == 11 * 4, "Shape is hashed as bytes: no padding");

namespace shapes {

// Four local points whose box, once placed, holds everything the shape covers.
std::array<Vec2, 4> Extent(const Shape& s);

// The triangles (three points each, in output pixels after mm) of the polygon SDL fills for it.
// A polygon's outline (local units) is handed alongside; it is drawn as a fan about `from`.
void Triangles(const Shape& s, const Affine2D& mm, std::vector<Vec2>& out, const std::vector<Vec2>* outline);

// What decides a mask's pixels: the shape on the output grid relative to the whole pixel its
// mask starts at. A rounded rectangle: width and height in pixels, then the corner radii in
// sixteenths of a pixel. An ellipse: its box's offset within the pixel and its size, in
// sixteenths. A line: its four corners. A polygon: width, height, the number of corners and a
// hash of them (the corners themselves are kept with the mask and compared).
struct MaskKey {
    ShapeKind kind = ShapeKind::RoundedRect;
    int q[8] = {};
    bool operator==(const MaskKey&) const = default;
};

// A coverage mask: premultiplied white × coverage, so one mask serves every colour.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;  // w × h
    // Per row: [inner0, inner1) fully covered, [outer0, outer1) covered at all.
    struct Row {
        int outer0 = 0, inner0 = 0, inner1 = 0, outer1 = 0;
    };
    std::vector<Row> rows;
};

// The key of s placed by mm on the output, and the output pixel its mask's top-left lands on;
// false when the masks cannot serve the transform (a rotated rectangle or ellipse, a sheared
// or unevenly scaled line) or the shape is too large for one.
// A polygon's corners on whole pixels relative to the mask go to `corners` (x, y, x, y, …).
bool KeyOf(const Shape& s, const Affine2D& mm, MaskKey& key, int& x, int& y, const std::vector<Vec2>* outline,
           std::vector<int>& corners);

// Rasterises the mask of a key: each pixel's coverage by the exact shape, anti-aliased.
Mask MakeMask(const MaskKey& key, const std::vector<int>& corners);

// Blends the mask in colour c with its top-left at (x, y), inside clip.
void Composite(const compose::Surface& frame, const Mask& mask, int x, int y, compose::Box clip, compose::Tint c);

}  // namespace shapes

// The masks drawn so far, least recently used dropped past a budget of bytes.
class ShapeMasks {
public:
    // The mask of key (and a polygon's corners), made on first use.
    const shapes::Mask& Get(const shapes::MaskKey& key, const std::vector<int>& corners);
    void SetLimit(size_t bytes);
    void Clear();
    size_t Count() const { return masks.size(); }
    size_t Bytes() const { return bytes; }
    size_t Hits() const { return hits; }
    size_t Misses() const { return misses; }

private:
    struct KeyHash {
        size_t operator()(const shapes::MaskKey& k) const;
    };
    struct Entry {
        shapes::Mask mask;
        std::vector<int> corners;
        std::list<shapes::MaskKey>::iterator lru;
    };
    void Evict();
    std::unordered_map<shapes::MaskKey, Entry, KeyHash> masks;
    std::list<shapes::MaskKey> lru;  // least recently used first
    size_t bytes = 0;
    size_t limit = 48u << 20;
    size_t hits = 0, misses = 0;
};

}  // namespace engine
