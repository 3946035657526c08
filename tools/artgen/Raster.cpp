/*
 * Draws shapes into a float image by asking a distance function how far each pixel centre lies
 * from the edge and turning that into coverage. Shape and paint functions return closures that
 * hold their own parameters, so they can be combined freely and outlive the call that made them.
 * Fill evaluates both per pixel and composites the result; Stroke is built on Fill, and Pad on
 * Draw. Pixels stay premultiplied from end to end, which lets blending, blurring and resizing
 * average all four channels alike. Straight colour appears only in Color values and in the 8-bit
 * conversions.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace artgen {

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Converts a signed distance to coverage. A crisp edge is a one-pixel linear ramp, full at d =
// -0.5 and zero at d = 0.5. A softer edge spreads an S-shaped ramp over soft pixels, centred on
// the outline: with soft = 4 and d = 1, t is 0.25 and the coverage about 0.16.
float Coverage(float d, float soft)
{
    if (soft <= 1.0f) return Clamp01(0.5f - d);
    float t = Clamp01(0.5f - d / soft);
    return t * t * (3 - 2 * t);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color Hex(const std::string& text)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        throw std::invalid_argument("colour must be #rrggbb or #rrggbbaa: \"" + text + "\"");
    float ch[4] = {0, 0, 0, 1};
    // i / 2 is the channel and i + 1 skips the '#'. Seven characters fill three channels and leave
    // alpha at 1; nine fill all four.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) throw std::invalid_argument("bad hex digit in colour \"" + text + "\"");
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

Color Mix(const Color& x, const Color& y, float t)
{
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// The target takes the alpha of c, so only the colour moves and transparency stays as it was.
Color Lighten(const Color& c, float t) { return Mix(c, Color{1, 1, 1, c.a}, t); }
Color Darken(const Color& c, float t) { return Mix(c, Color{0, 0, 0, c.a}, t); }

Image::Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}

std::vector<uint8_t> Image::ToRgba8() const
{
    std::vector<uint8_t> out(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        const Pixel& p = px[i];
        float a = Clamp01(p.a);
        // Undoes the premultiplication. Near-zero alpha would blow up the division, so such pixels
        // become black. A stored red of 0.25 at alpha 0.5 comes out as 128 for both.
        float inv = a > 1e-6f ? 1.0f / a : 0.0f;
        out[i * 4 + 0] = static_cast<uint8_t>(Clamp01(p.r * inv) * 255 + 0.5f);
        out[i * 4 + 1] = static_cast<uint8_t>(Clamp01(p.g * inv) * 255 + 0.5f);
        out[i * 4 + 2] = static_cast<uint8_t>(Clamp01(p.b * inv) * 255 + 0.5f);
        out[i * 4 + 3] = static_cast<uint8_t>(a * 255 + 0.5f);
    }
    return out;
}

Image Image::FromRgba8(int width, int height, const uint8_t* rgba, bool premultiplied)
{
    Image img(width, height);
    for (size_t i = 0; i < img.px.size(); ++i) {
        float a = rgba[i * 4 + 3] / 255.0f;
        // One factor scales bytes to 0..1 and, for straight input, also premultiplies. rgba must
        // hold width * height * 4 bytes.
        float k = premultiplied ? 1.0f / 255.0f : a / 255.0f;
        img.px[i] = {rgba[i * 4] * k, rgba[i * 4 + 1] * k, rgba[i * 4 + 2] * k, a};
    }
    return img;
}

Sdf RoundBox(Rect r, float radius)
{
    float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    float hx = (r.x1 - r.x0) / 2, hy = (r.y1 - r.y0) / 2;
    // A radius beyond half the shorter side would turn the box inside out, so it is capped: a 40
    // by 10 box asked for radius 20 gets 5 and becomes a pill.
    radius = std::min({radius, hx, hy});
    return [=](float x, float y) {
        // Measures from an inner box shrunk by the radius. Past its corners the square root gives
        // the true distance, inside it the min term supplies the negative depth, and subtracting
        // the radius moves the edge back out.
        float qx = std::fabs(x - cx) - hx + radius, qy = std::fabs(y - cy) - hy + radius;
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf Circle(float cx, float cy, float radius)
{
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry)
{
    // Scaled-circle approximation; exact enough for antialiased edges of gentle ellipses.
    float k = std::min(rx, ry);
    // Scaling by the smaller radius keeps the result from overstating the distance, which Fill
    // relies on when it skips pixels. With radii 10 and 5, a point 20 to the right of the centre
    // gives 5 although the edge is 10 away.
    return [=](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return (std::sqrt(dx * dx + dy * dy) - 1.0f) * k;
    };
}

Sdf Capsule(float ax, float ay, float bx, float by, float radius)
{
    return [=](float x, float y) {
        float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        float len2 = dx * dx + dy * dy;
        // Projects the point onto the segment and clamps to its ends, which makes the round caps.
        // Equal endpoints give t = 0, so the shape becomes a circle.
        float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - dx * t, py - dy * t) - radius;
    };
}

// Takes the smallest squared distance to any edge and needs one square root at the end. The
// outline closes itself, as j starts at the last vertex.
Sdf Polygon(std::vector<std::pair<float, float>> v)
{
    return [v = std::move(v)](float x, float y) {
        float d = 1e30f;
        float s = 1.0f;
        size_t n = v.size();
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
            float wx = x - v[i].first, wy = y - v[i].second;
            float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            float bx = wx - ex * t, by = wy - ey * t;
            d = std::min(d, bx * bx + by * by);
            // Flips the sign for each edge crossed by a horizontal ray from the point, so an odd
            // number of crossings means inside, whichever way the vertices wind. Pairing >= with <
            // makes a vertex shared by two edges count consistently.
            bool c1 = y >= v[i].second, c2 = y < v[j].second, c3 = ex * wy > ey * wx;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Sdf Star(float cx, float cy, float outer, float inner, int points, float rotation)
{
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Vertices alternate between the outer and inner radius, π / points apart; five points
        // give ten vertices 36 degrees apart. Since y points down, subtracting π / 2 puts the
        // first tip at the top.
        float ang = rotation - static_cast<float>(M_PI) / 2 + static_cast<float>(M_PI) * i / points;
        float r = (i % 2 == 0) ? outer : inner;
        pts.emplace_back(cx + r * std::cos(ang), cy + r * std::sin(ang));
    }
    return Polygon(std::move(pts));
}

Sdf Offset(Sdf s, float dx, float dy)
{
    // Moving the shape by (dx, dy) means sampling the original at the point moved back by the same
    // amount.
    return [s = std::move(s), dx, dy](float x, float y) { return s(x - dx, y - dy); };
}

Sdf Grow(Sdf s, float by)
{
    return [s = std::move(s), by](float x, float y) { return s(x, y) - by; };
}

Sdf Intersect(Sdf a, Sdf b)
{
    // The larger distance is negative only where both are, so a point must lie inside both shapes.
    // Subtract uses the same rule with b negated, and Union takes the smaller distance instead.
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Sdf Subtract(Sdf a, Sdf b)
{
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Sdf Union(Sdf a, Sdf b)
{
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Paint Solid(Color c)
{
    return [c](float, float) { return c; };
}

Paint Linear(float x0, float y0, Color c0, float x1, float y1, Color c1)
{
    return LinearStops(x0, y0, x1, y1, {{0.0f, c0}, {1.0f, c1}});
}

// stops must be non-empty and in ascending order of position. Positions before the first or after
// the last stop keep that stop's colour, and two stops at the same position make a hard step.
Paint LinearStops(float x0, float y0, float x1, float y1, std::vector<std::pair<float, Color>> stops)
{
    float dx = x1 - x0, dy = y1 - y0;
    // The floor avoids dividing by zero when both end points coincide.
    float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    return [=, stops = std::move(stops)](float x, float y) {
        float t = Clamp01(((x - x0) * dx + (y - y0) * dy) / len2);
        if (t <= stops.front().first) return stops.front().second;
        for (size_t i = 1; i < stops.size(); ++i) {
            if (t <= stops[i].first) {
                float span = stops[i].first - stops[i - 1].first;
                float k = span > 0 ? (t - stops[i - 1].first) / span : 1.0f;
                k = k * k * (3 - 2 * k);  // eased bands read softer than straight ramps
                return Mix(stops[i - 1].second, stops[i].second, k);
            }
        }
        return stops.back().second;
    };
}

Paint Radial(float cx, float cy, float radius, Color inner, Color outer)
{
    return [=](float x, float y) { return Mix(inner, outer, Clamp01(std::hypot(x - cx, y - cy) / radius)); };
}

void Fill(Image& img, const Sdf& sdf, const Paint& paint, float soft, float opacity, const Rect* bounds, bool exact)
{
    int x0 = 0, y0 = 0, x1 = img.Width(), y1 = img.Height();
    if (bounds) {
        // Bounds are widened to whole pixels and then clipped to the image, so a rectangle
        // reaching outside it is fine.
        x0 = std::max(0, static_cast<int>(std::floor(bounds->x0)));
        y0 = std::max(0, static_cast<int>(std::floor(bounds->y0)));
        x1 = std::min(img.Width(), static_cast<int>(std::ceil(bounds->x1)) + 1);
        y1 = std::min(img.Height(), static_cast<int>(std::ceil(bounds->y1)) + 1);
    }
    // Half the ramp plus one pixel of margin: 1.5 for a crisp edge, 5 for soft = 8. Beyond this
    // distance coverage is exactly 0 or 1.
    float edge = std::max(soft, 1.0f) * 0.5f + 1.0f;
    for (int y = y0; y < y1; ++y) {
        int solidUntil = -1;  // pixels before this one are known to be fully inside
        for (int x = x0; x < x1; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float cov;
            if (x < solidUntil) {
                cov = opacity;
            } else {
                float d = sdf(fx, fy);
                // A distance bound lets whole runs skip the shape test: far outside, nothing
                // to draw; deep inside, full coverage.
                if (exact && d > edge) {
                    // With d = 10 and edge = 1.5 this adds 8 and the loop adds one more, so the
                    // next test is 9 pixels on. The distance can shrink by at most one per pixel,
                    // so none of the skipped pixels can reach the ramp.
                    x += static_cast<int>(d - edge);
                    continue;
                }
                // The same reasoning inside the shape: d = -10 marks the next 8 pixels as full,
                // and they are still painted but without calling sdf.
                if (exact && d < -edge) solidUntil = x + static_cast<int>(-d - edge) + 1;
                cov = Coverage(d, soft) * opacity;
            }
            if (cov <= 0.0f) continue;
            Color c = paint(fx, fy);
            float a = c.a * cov;
            Pixel& p = img.At(x, y);
            // Source-over blending: the straight paint colour is multiplied by its alpha here,
            // while the stored pixel already is. Half-covered red over opaque white gives red 1,
            // green and blue 0.5, alpha 1.
            float k = 1 - a;
            p.r = c.r * a + p.r * k;
            p.g = c.g * a + p.g * k;
            p.b = c.b * a + p.b * k;
            p.a = a + p.a * k;
        }
    }
}

void Stroke(Image& img, const Sdf& sdf, float width, const Paint& paint, float opacity)
{
    // Folding the distance with fabs makes both sides of the outline positive; subtracting half
    // the width leaves a ring, 2 pixels to each side for a width of 4.
    Fill(img, [&](float x, float y) { return std::fabs(sdf(x, y)) - width / 2; }, paint, 1.0f, opacity);
}

void Clear(Image& img, Color c)
{
    // Overwrites rather than blends, and premultiplies the straight colour.
    for (Pixel& p : img.Pixels()) p = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void Draw(Image& dst, const Image& src, float x, float y, float opacity)
{
    // floor, unlike a plain cast, also works left of the image: x = -0.25 gives ix = -1 and fx =
    // 0.75, so the fraction is never negative.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    bool whole = fx < 1e-4f && fy < 1e-4f;
    auto sample = [&](int sx, int sy) -> Pixel {
        if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) return {};
        return src.At(sx, sy);
    };
    // The extra row and column take the part that a fractional offset spills past the source; at
    // whole offsets they sample as transparent and are skipped.
    for (int dy = std::max(0, iy); dy < std::min(dst.Height(), iy + src.Height() + 1); ++dy) {
        for (int dx = std::max(0, ix); dx < std::min(dst.Width(), ix + src.Width() + 1); ++dx) {
            int sx = dx - ix, sy = dy - iy;
            Pixel s;
            if (whole) {
                s = sample(sx, sy);
            } else {
                Pixel a = sample(sx, sy), b = sample(sx - 1, sy), c = sample(sx, sy - 1), d = sample(sx - 1, sy - 1);
                // Moving the source right by fx means each target pixel takes 1 - fx of its own
                // source pixel and fx of the one to the left; the same holds vertically.
                float wa = (1 - fx) * (1 - fy), wb = fx * (1 - fy), wc = (1 - fx) * fy, wd = fx * fy;
                s = {a.r * wa + b.r * wb + c.r * wc + d.r * wd, a.g * wa + b.g * wb + c.g * wc + d.g * wd,
                     a.b * wa + b.b * wb + c.b * wc + d.b * wd, a.a * wa + b.a * wb + c.a * wc + d.a * wd};
            }
            if (s.a <= 0) continue;
            Pixel& p = dst.At(dx, dy);
            float k = 1 - s.a * opacity;
            p.r = s.r * opacity + p.r * k;
            p.g = s.g * opacity + p.g * k;
            p.b = s.b * opacity + p.b * k;
            p.a = s.a * opacity + p.a * k;
        }
    }
}

Image Tinted(const Image& src, Color tint)
{
    Image out = src;
    // Only the alpha of src is used: its colour is replaced by the tint, and its alpha is scaled
    // by the tint's alpha.
    for (Pixel& p : out.Pixels()) p = {tint.r * p.a * tint.a, tint.g * p.a * tint.a, tint.b * p.a * tint.a, p.a * tint.a};
    return out;
}

void ClipTo(Image& img, const Sdf& sdf)
{
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            float cov = Coverage(sdf(x + 0.5f, y + 0.5f), 1.0f);
            Pixel& p = img.At(x, y);
            // All four channels shrink together, which keeps the pixel premultiplied.
            p = {p.r * cov, p.g * cov, p.b * cov, p.a * cov};
        }
    }
}

namespace {

// One separable pass with a triangle filter wide enough to average every source pixel when
// shrinking (a plain bilinear lookup would alias the emoji outlines).
std::vector<Pixel> ResizeAxis(const std::vector<Pixel>& in, int inLen, int outLen, int lines, bool horizontal,
                              int stride)
{
    std::vector<Pixel> out(static_cast<size_t>(outLen) * lines);
    float scale = static_cast<float>(outLen) / inLen;
    float support = scale < 1 ? 1.0f / scale : 1.0f;
    for (int o = 0; o < outLen; ++o) {
        // Maps the output pixel's centre into source coordinates. Halving a length gives centre
        // 0.5 and support 2 for the first pixel, so source positions -1 to 2 weigh 0.125, 0.375,
        // 0.375 and 0.125 once normalised.
        float center = (o + 0.5f) / scale - 0.5f;
        int lo = static_cast<int>(std::floor(center - support)), hi = static_cast<int>(std::ceil(center + support));
        std::vector<std::pair<int, float>> taps;
        float sum = 0;
        for (int i = lo; i <= hi; ++i) {
            float wgt = 1.0f - std::fabs(i - center) / support;
            if (wgt <= 0) continue;
            // Positions past the ends reuse the border pixel, so edges don't fade towards
            // transparent.
            taps.emplace_back(std::clamp(i, 0, inLen - 1), wgt);
            sum += wgt;
        }
        for (auto& t : taps) t.second /= sum;
        for (int l = 0; l < lines; ++l) {
            Pixel acc;
            for (auto [i, wgt] : taps) {
                const Pixel& p = horizontal ? in[static_cast<size_t>(l) * stride + i] : in[static_cast<size_t>(i) * stride + l];
                acc.r += p.r * wgt;
                acc.g += p.g * wgt;
                acc.b += p.b * wgt;
                acc.a += p.a * wgt;
            }
            if (horizontal) out[static_cast<size_t>(l) * outLen + o] = acc;
            else out[static_cast<size_t>(o) * lines + l] = acc;
        }
    }
    return out;
}

}  // namespace

Image Resize(const Image& src, int width, int height)
{
    std::vector<Pixel> tmp = ResizeAxis(src.Pixels(), src.Width(), width, src.Height(), true, src.Width());
    // The first pass left rows of the new width, so the second must use width both as its line
    // count and as its stride.
    std::vector<Pixel> fin = ResizeAxis(tmp, src.Height(), height, width, false, width);
    Image out(width, height);
    out.Pixels() = std::move(fin);
    return out;
}

// Repeated box averages along rows and then columns come close to a Gaussian blur. A running sum
// makes the cost per pixel independent of the radius.
Image BoxBlur(const Image& src, int radius, int passes)
{
    if (radius <= 0) return src;
    Image a = src, b(src.Width(), src.Height());
    int w = src.Width(), h = src.Height();
    // The divisor stays the full window size even where the window hangs over the border, so
    // outside pixels count as transparent and the picture fades there. Use Pad first if the blur
    // needs room to spread.
    float norm = 1.0f / (2 * radius + 1);
    for (int pass = 0; pass < passes; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            int len = dir == 0 ? w : h, lines = dir == 0 ? h : w;
            for (int l = 0; l < lines; ++l) {
                auto at = [&](Image& img, int i) -> Pixel& { return dir == 0 ? img.At(i, l) : img.At(l, i); };
                Pixel acc;
                for (int i = -radius; i <= radius; ++i) {
                    if (i < 0 || i >= len) continue;
                    const Pixel& p = at(a, i);
                    acc.r += p.r; acc.g += p.g; acc.b += p.b; acc.a += p.a;
                }
                for (int i = 0; i < len; ++i) {
                    at(b, i) = {acc.r * norm, acc.g * norm, acc.b * norm, acc.a * norm};
                    // Slides the window by one: the pixel leaving on the left is subtracted and
                    // the one entering on the right added. Both are read from a while results go
                    // to b, as the sum must not pick up pixels already blurred.
                    int out = i - radius, in = i + radius + 1;
                    if (out >= 0) { const Pixel& p = at(a, out); acc.r -= p.r; acc.g -= p.g; acc.b -= p.b; acc.a -= p.a; }
                    if (in < len) { const Pixel& p = at(a, in); acc.r += p.r; acc.g += p.g; acc.b += p.b; acc.a += p.a; }
                }
            }
            std::swap(a, b);
        }
    }
    return a;
}

Image Pad(const Image& src, int border)
{
    Image out(src.Width() + 2 * border, src.Height() + 2 * border);
    Draw(out, src, static_cast<float>(border), static_cast<float>(border));
    return out;
}

// An xorshift step followed by a multiplication, of which the better-mixed upper 32 bits are
// returned. A zero state would stay zero for good; seed 0 starts at 1.
uint32_t Rng::Next()
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

// Rounding to float can lift the largest draws to a full 1, so hi itself can be returned.
float Rng::Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() / 4294967296.0f); }

}  // namespace artgen
