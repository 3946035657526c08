// A small float raster for drawing game art: premultiplied RGBA pixels, shapes given as signed
// distance functions (negative inside), soft edges for shadows and glows, separable resampling.
// Single-threaded per image; images are plain values owned by their creator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace artgen {

// Straight (not premultiplied) colour, channels 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    Color WithAlpha(float alpha) const { return {r, g, b, a * alpha}; }
};

Color Hex(const std::string& text);            // "#rrggbb" or "#rrggbbaa"; throws on malformed text
Color Mix(const Color& x, const Color& y, float t);
Color Lighten(const Color& c, float t);         // towards white
Color Darken(const Color& c, float t);          // towards black

struct Pixel {  // premultiplied
    float r = 0, g = 0, b = 0, a = 0;
};

struct Rect {
    float x0, y0, x1, y1;
};

class Image {
public:
    Image() = default;
    Image(int width, int height);
    int Width() const { return w; }
    int Height() const { return h; }
    Pixel& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const Pixel& At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    std::vector<Pixel>& Pixels() { return px; }
    const std::vector<Pixel>& Pixels() const { return px; }
    // Straight 8-bit RGBA, row-major.
    std::vector<uint8_t> ToRgba8() const;
    static Image FromRgba8(int width, int height, const uint8_t* rgba, bool premultiplied);

private:
    int w = 0, h = 0;
    std::vector<Pixel> px;
};

using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Color(float x, float y)>;

// Shapes (pixel units, y down).
Sdf RoundBox(Rect r, float radius);
Sdf Circle(float cx, float cy, float radius);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf Capsule(float ax, float ay, float bx, float by, float radius);
Sdf Polygon(std::vector<std::pair<float, float>> points);
Sdf Star(float cx, float cy, float outer, float inner, int points, float rotation = 0);
Sdf Offset(Sdf s, float dx, float dy);
Sdf Grow(Sdf s, float by);  // positive grows outwards
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Union(Sdf a, Sdf b);

// Paints.
Paint Solid(Color c);
Paint Linear(float x0, float y0, Color c0, float x1, float y1, Color c1);
Paint LinearStops(float x0, float y0, float x1, float y1, std::vector<std::pair<float, Color>> stops);
Paint Radial(float cx, float cy, float radius, Color inner, Color outer);

// Composite `paint` over the image where `sdf` < 0. `soft` is the width of the edge ramp in pixels
// (1 = crisp antialiasing, larger = blurred edge for shadows and glows). Only `bounds` is visited.
// `exact` says the shape function never overstates the distance to its edge, which lets runs
// of pixels far outside or deep inside skip the test; pass false for looser field functions.
void Fill(Image& img, const Sdf& sdf, const Paint& paint, float soft = 1.0f, float opacity = 1.0f,
          const Rect* bounds = nullptr, bool exact = true);
// The ring |sdf| < width / 2.
void Stroke(Image& img, const Sdf& sdf, float width, const Paint& paint, float opacity = 1.0f);
void Clear(Image& img, Color c);

// `src` over `dst` with its top-left corner at (x, y) (fractional offsets resample bilinearly).
void Draw(Image& dst, const Image& src, float x, float y, float opacity = 1.0f);
// Multiplies every pixel's colour by `tint` keeping alpha (used for shadows from alpha shapes).
Image Tinted(const Image& src, Color tint);
// Keeps only pixels inside `sdf` (alpha clip with antialiased edge).
void ClipTo(Image& img, const Sdf& sdf);

Image Resize(const Image& src, int width, int height);
Image BoxBlur(const Image& src, int radius, int passes = 3);
Image Pad(const Image& src, int border);

// Deterministic pseudo-random numbers for procedural art (same seed, same picture).
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next();
    float Uniform(float lo = 0, float hi = 1);

private:
    uint64_t state;
};

}  // namespace artgen
