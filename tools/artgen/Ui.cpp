// Icons and the pieces of the UI packages: buttons, panels, ribbons, bars, frames, badges, the
// link line and hint marker, the lottery wheel. All drawn from shapes in one palette.
#include <cmath>
#include <stdexcept>

#include "Generators.h"

namespace artgen {

namespace {

constexpr float Pi = static_cast<float>(M_PI);

// Four colours of one palette set: top and bottom are the ends of the face gradient, edge is the
// darker side or rim, outline the surround.
struct Set {
    Color top, bottom, edge, outline;
};

// All four keys must be in the palette set, even for pictures that leave one unpainted;
// PaletteColor throws on the first one missing.
Set GetSet(const Recipes& r, const std::string& name)
{
    return {PaletteColor(r, name, "top"), PaletteColor(r, name, "bottom"), PaletteColor(r, name, "edge"),
            PaletteColor(r, name, "outline")};
}

// A raised, glossy rounded block: shadow, darker lower edge, gradient face, white gloss.
void Block(Image& img, Rect box, float radius, const Set& c, float depth, bool shadow = true)
{
    // The shadow reaches 3 px below the box before its blur, so callers leave free canvas under
    // the box.
    if (shadow)
        Fill(img, RoundBox({box.x0 + 2, box.y0 + depth + 4, box.x1 - 2, box.y1 + 3}, radius), Solid({0.1f, 0.05f, 0.15f, 1}),
             10, 0.3f);
    // The layers go from largest to smallest, each covering the last, so what stays visible of the
    // outline is a 3 px ring.
    Fill(img, RoundBox(box, radius), Solid(c.outline));
    Rect inner{box.x0 + 3, box.y0 + 3, box.x1 - 3, box.y1 - 3};
    Fill(img, RoundBox(inner, radius - 3), Solid(c.edge));
    // Stopping depth px short of the inner box lets the edge colour show as the block's thickness.
    // A 100 px high button has a box from 2 to 92, an inner box from 5 to 89 and, with the default
    // depth of 9, a face from 5 to 80.
    Rect face{inner.x0, inner.y0, inner.x1, inner.y1 - depth};
    Fill(img, RoundBox(face, radius - 3), Linear(0, face.y0, c.top, 0, face.y1, c.bottom));
    float gh = (face.y1 - face.y0) * 0.45f;
    // The gloss is pulled in by about a third of the radius on each side to stay clear of the
    // face's rounded corners.
    Fill(img, RoundBox({face.x0 + radius * 0.35f, face.y0 + 4, face.x1 - radius * 0.35f, face.y0 + gh}, std::max(4.0f, radius - 8)),
         Linear(0, face.y0, {1, 1, 1, 0.55f}, 0, face.y0 + gh, {1, 1, 1, 0.08f}));
}

// Each branch only builds a distance function, negative inside the shape; the two fills at the end
// paint it. All offsets are fractions of the half size s with y growing downwards, so a glyph
// scales as a whole around cx, cy.
void Glyph(Image& img, const std::string& glyph, float cx, float cy, float size, Color color)
{
    float s = size / 2;
    // The stroke weight follows the size, but below about 19 px the floor of 3 takes over so thin
    // strokes stay visible.
    float w = std::max(3.0f, size * 0.16f);
    Sdf shape;
    if (glyph == "close") {
        shape = Union(Capsule(cx - s * 0.6f, cy - s * 0.6f, cx + s * 0.6f, cy + s * 0.6f, w),
                      Capsule(cx + s * 0.6f, cy - s * 0.6f, cx - s * 0.6f, cy + s * 0.6f, w));
    } else if (glyph == "plus") {
        shape = Union(Capsule(cx - s * 0.65f, cy, cx + s * 0.65f, cy, w), Capsule(cx, cy - s * 0.65f, cx, cy + s * 0.65f, w));
    } else if (glyph == "pause") {
        shape = Union(RoundBox({cx - s * 0.55f, cy - s * 0.65f, cx - s * 0.15f, cy + s * 0.65f}, w * 0.5f),
                      RoundBox({cx + s * 0.15f, cy - s * 0.65f, cx + s * 0.55f, cy + s * 0.65f}, w * 0.5f));
    } else if (glyph == "play") {
        // Growing the triangle outwards rounds its corners, to match the round ends of the other
        // glyphs.
        shape = Grow(Polygon({{cx - s * 0.4f, cy - s * 0.6f}, {cx + s * 0.6f, cy}, {cx - s * 0.4f, cy + s * 0.6f}}), w * 0.35f);
    } else if (glyph == "left" || glyph == "right") {
        // The sign mirrors one chevron: the tip lies at cx + d * 0.35 s and both arms run back to
        // the other side, so -1 points left.
        float d = glyph == "left" ? -1.0f : 1.0f;
        shape = Union(Capsule(cx + d * s * 0.35f, cy, cx - d * s * 0.25f, cy - s * 0.6f, w),
                      Capsule(cx + d * s * 0.35f, cy, cx - d * s * 0.25f, cy + s * 0.6f, w));
    } else if (glyph == "check") {
        shape = Union(Capsule(cx - s * 0.6f, cy, cx - s * 0.15f, cy + s * 0.45f, w),
                      Capsule(cx - s * 0.15f, cy + s * 0.45f, cx + s * 0.65f, cy - s * 0.5f, w));
    } else if (glyph == "replay") {
        // The distance to a circle of radius 0.55 s, less a half thickness, makes a band. At size
        // 100, s is 50 and w is 16, so the band covers radii 14.7 to 40.3.
        Sdf ring = [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - s * 0.55f) - w * 0.8f; };
        // A wedge from the centre towards the upper right opens the ring where the arrow head
        // goes.
        Sdf gap = Polygon({{cx, cy}, {cx + s, cy - s * 0.9f}, {cx + s, cy - s * 0.1f}});
        Sdf head = Polygon({{cx + s * 0.2f, cy - s * 0.95f}, {cx + s * 0.85f, cy - s * 0.55f}, {cx + s * 0.25f, cy - s * 0.1f}});
        // The head is joined after the cut; joined before it, the wedge would take a bite out of
        // the head as well.
        shape = Union(Subtract(ring, gap), head);
    } else if (glyph == "home") {
        // The walls start at 0.15 s above the centre and the roof ends at 0.05 s above it, so the
        // two overlap and leave no seam.
        shape = Union(Polygon({{cx, cy - s * 0.75f}, {cx + s * 0.75f, cy - s * 0.05f}, {cx - s * 0.75f, cy - s * 0.05f}}),
                      RoundBox({cx - s * 0.5f, cy - s * 0.15f, cx + s * 0.5f, cy + s * 0.65f}, w * 0.3f));
        // The door runs down to 0.7 s, past the wall's end at 0.65 s, so it is open at the bottom
        // instead of leaving a sill.
        shape = Subtract(shape, RoundBox({cx - s * 0.15f, cy + s * 0.2f, cx + s * 0.15f, cy + s * 0.7f}, 2));
    } else if (glyph == "none") {
        // Returning here skips both fills below, which leaves the button face plain.
        return;
    } else {
        throw std::runtime_error("unknown button glyph \"" + glyph + "\"");
    }
    Fill(img, Offset(shape, 0, size * 0.05f), Solid({0, 0, 0, 1}), 3, 0.25f);
    Fill(img, shape, Solid(color));
}

// Lays a Block inside margins of 4 px at the sides, 2 at the top and 8 at the bottom, the last for
// its shadow. Radius and depth follow the height unless the recipe sets them.
Image MakeButton(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    float radius = e.value("radius", h * 0.4f);
    Block(img, {4, 2, w - 4.0f, h - 8.0f}, radius, GetSet(r, e.at("colors")), e.value("depth", h * 0.09f));
    // The glyph is centred on the raised face, not on the canvas: at h = 100 this gives 43,
    // against a face centre of 42.5. The 14 is fixed, so a recipe with a much larger depth does
    // not move the glyph up.
    if (e.contains("glyph")) Glyph(img, e.at("glyph"), w / 2.0f, (h - 14) / 2.0f, h * 0.48f, {1, 1, 1, 1});
    return img;
}

// The round counterpart of Block, built from stacked discs. Without a glyph in the recipe the face
// stays empty.
Image MakeCircleButton(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    // The disc is lifted by 3 and kept 7 px inside the shorter side to fit its shadow. At 100x100
    // the radius is 43, the disc ends at y = 90 and the shadow's circle at about 98.
    float cx = w / 2.0f, cy = h / 2.0f - 3, rad = std::min(w, h) / 2.0f - 7;
    float depth = rad * 0.12f;
    Fill(img, Circle(cx, cy + depth + 3, rad), Solid({0.1f, 0.05f, 0.15f, 1}), 10, 0.3f);
    Fill(img, Circle(cx, cy, rad), Solid(c.outline));
    Fill(img, Circle(cx, cy, rad - 3), Solid(c.edge));
    // Shrinking the face by half the depth and lifting it by the same half keeps its top where the
    // edge disc begins, so the whole depth shows as a crescent at the bottom.
    Fill(img, Circle(cx, cy - depth / 2, rad - 3 - depth / 2), Linear(0, cy - rad, c.top, 0, cy + rad, c.bottom));
    Fill(img, Ellipse(cx, cy - rad * 0.45f, rad * 0.6f, rad * 0.32f), Solid({1, 1, 1, 1}), 4, 0.35f);
    Glyph(img, e.value("glyph", std::string("none")), cx, cy - depth / 2, rad * 1.05f, {1, 1, 1, 1});
    return img;
}

// A glossy frame around a sunken well: shadow, outline, frame gradient and gloss come first, then
// the well is painted over the middle and covers what lies under it.
Image MakePanel(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set frame = GetSet(r, e.at("colors"));
    // The well takes its colours from a second palette set, cream by default, of which only top
    // and bottom are read.
    Color inner = PaletteColor(r, e.value("inner", std::string("cream")), "top");
    Color innerLow = PaletteColor(r, e.value("inner", std::string("cream")), "bottom");
    float radius = e.value("radius", 56.0f);
    Fill(img, RoundBox({14, 22, w - 14.0f, h - 6.0f}, radius), Solid({0.1f, 0.05f, 0.2f, 1}), 22, 0.35f);
    Fill(img, RoundBox({10, 8, w - 10.0f, h - 18.0f}, radius), Solid(frame.outline));
    Fill(img, RoundBox({14, 12, w - 14.0f, h - 22.0f}, radius - 4), Linear(0, 12, frame.top, 0, h - 22.0f, frame.bottom));
    // The gloss ends at y = 60 whatever the panel's height, so it does not stretch on tall panels.
    Fill(img, RoundBox({16, 14, w - 16.0f, 60}, radius - 8), Linear(0, 14, {1, 1, 1, 0.45f}, 0, 60, {1, 1, 1, 0}));
    // The border is measured from the outline's box, which starts at 10, 8. With the default of 26
    // the well runs from x = 36 to w - 36 and from y = 34 to h - 44.
    float b = e.value("border", 26.0f);
    Rect in{10 + b, 8 + b, w - 10 - b, h - 18 - b};
    // The well's corners are tighter than the frame's so the band between them keeps a fairly even
    // width: 56 - 15.6 gives 40.4 by default.
    Fill(img, RoundBox(in, radius - b * 0.6f), Linear(0, in.y0, inner, 0, in.y1, innerLow));
    Stroke(img, RoundBox(in, radius - b * 0.6f), 3, Solid(Darken(frame.bottom, 0.15f)), 0.6f);
    // Inner top shadow gives the well some depth.
    Fill(img, Intersect(RoundBox(in, radius - b * 0.6f), Subtract(RoundBox({in.x0 - 20, in.y0 - 20, in.x1 + 20, in.y1}, radius), RoundBox({in.x0, in.y0 + 8, in.x1, in.y1 + 40}, radius - b * 0.6f))),
         Solid({0.3f, 0.15f, 0.05f, 1}), 8, 0.18f);
    return img;
}

// A flat card without gloss or side. It also serves as the background of MakeGuide, which passes
// its own small recipe.
Image MakeCard(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    float radius = e.value("radius", 32.0f);
    Fill(img, RoundBox({6, 10, w - 6.0f, h - 2.0f}, radius), Solid({0.3f, 0.2f, 0.1f, 1}), 10, 0.18f);
    Fill(img, RoundBox({4, 4, w - 4.0f, h - 8.0f}, radius), Solid(c.outline));
    Fill(img, RoundBox({7, 7, w - 7.0f, h - 11.0f}, radius - 3), Linear(0, 7, c.top, 0, h - 11.0f, c.bottom));
    return img;
}

Image MakeRibbon(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    // At h = 100 the tails are 45 px wide and the band covers y = 12 to 78, while the tails reach
    // from 32 down to 94 and so hang below it.
    float tail = h * 0.45f, bandTop = h * 0.12f, bandBot = h * 0.78f;
    // Tails behind the band.
    for (int side = 0; side < 2; ++side) {
        // One tail is described and mirrored: pt counts x from the left border for side 0 and
        // backwards from the right border for side 1.
        float d = side == 0 ? 1.0f : -1.0f, xo = side == 0 ? 0.0f : static_cast<float>(w);
        auto pt = [&](float x, float y) { return std::make_pair(xo + d * x, y); };
        // The polygon runs 30 px past the band's end so the joint is hidden under the band. The
        // last point lies inwards at half height and cuts the notch into the free end.
        Sdf t = Polygon({pt(4, bandTop + h * 0.2f), pt(tail + 30, bandTop + h * 0.2f), pt(tail + 30, h - 6.0f),
                         pt(4, h - 6.0f), pt(tail * 0.55f, (bandTop + h * 0.2f + h - 6) / 2)});
        Fill(img, t, Solid(c.edge));
        Stroke(img, t, 3, Solid(c.outline));
    }
    Sdf band = RoundBox({tail, bandTop, w - tail, bandBot}, 14);
    // Painted after the tails, so the band's shadow falls on them too.
    Fill(img, Offset(band, 0, 6), Solid({0.1f, 0.05f, 0.1f, 1}), 10, 0.3f);
    Fill(img, band, Linear(0, bandTop, c.top, 0, bandBot, c.bottom));
    Stroke(img, band, 4, Solid(c.outline));
    Fill(img, RoundBox({tail + 10, bandTop + 6, w - tail - 10, bandTop + (bandBot - bandTop) * 0.42f}, 10),
         Solid({1, 1, 1, 1}), 1, 0.25f);
    return img;
}

// Draws either the empty track or the coloured fill of a progress bar. A radius of half the height
// makes the ends half circles.
Image MakeBar(const Recipes& r, const nlohmann::json& e, int w, int h, bool track)
{
    Image img(w, h);
    float radius = h / 2.0f;
    if (track) {
        // A track takes a plain hex colour and returns before GetSet, so its recipe needs no
        // palette set.
        Color c = Hex(e.value("color", std::string("#5b3a29")));
        Fill(img, RoundBox({1, 1, w - 1.0f, h - 1.0f}, radius), Solid(c.WithAlpha(0.55f)));
        // Inner shadow: a larger box minus the track's outline moved down by 5 px leaves a strip
        // along the upper edge, and the intersection keeps it inside the track.
        Fill(img, Intersect(RoundBox({1, 1, w - 1.0f, h - 1.0f}, radius), Subtract(RoundBox({-10, -10, w + 10.0f, h + 10.0f}, radius), RoundBox({1, 6, w - 1.0f, h + 6.0f}, radius))),
             Solid({0, 0, 0, 1}), 4, 0.3f);
        Stroke(img, RoundBox({1.5f, 1.5f, w - 1.5f, h - 1.5f}, radius - 0.5f), 2, Solid({1, 1, 1, 1}), 0.35f);
        return img;
    }
    Set c = GetSet(r, e.at("colors"));
    Rect b{3, 3, w - 3.0f, h - 3.0f};
    Fill(img, RoundBox(b, radius - 3), Solid(c.outline));
    Fill(img, RoundBox({b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y1 - 2}, radius - 5), Linear(0, b.y0, c.top, 0, b.y1, c.bottom));
    Fill(img, RoundBox({b.x0 + radius * 0.5f, b.y0 + 4, b.x1 - radius * 0.5f, b.y0 + (b.y1 - b.y0) * 0.42f}, radius * 0.3f),
         Solid({1, 1, 1, 1}), 1, 0.45f);
    return img;
}

Image MakeRing(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    float cx = w / 2.0f, cy = h / 2.0f, rad = std::min(w, h) / 2.0f - 8, thick = e.value("thickness", 22.0f);
    // Distance to the middle line of the band less half its thickness, so the ring covers the
    // radii from rad - thick to rad. At 200x200 with the default thickness that is 70 to 92.
    Sdf ring = [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - (rad - thick / 2)) - thick / 2; };
    Fill(img, ring, Solid(c.outline));
    // Adding 3 to the distance pulls both borders in by 3 px, here to 73 and 89, which leaves the
    // outline visible on the inner and the outer side.
    Sdf core = [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - (rad - thick / 2)) - thick / 2 + 3; };
    Fill(img, core, Radial(cx, cy, rad, c.bottom, c.top));
    return img;
}

// A hollow rounded border with an optional glow; the middle stays transparent. It needs just the
// top colour of its palette set.
Image MakeFrame(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Color c = PaletteColor(r, e.at("colors"), "top");
    float radius = e.value("radius", 28.0f), width = e.value("width", 10.0f);
    float glow = e.value("glow", 0.0f);
    // The box is the stroke's middle line, so it moves in by half the width, the glow and 2 px to
    // keep both on the canvas. With the defaults that is 7 px on each side.
    Rect box{glow + width / 2 + 2, glow + width / 2 + 2, w - glow - width / 2 - 2, h - glow - width / 2 - 2};
    if (glow > 0) {
        // The absolute distance is zero on the border and grows to both sides, so the wide soft
        // edge of the fill glows inwards as well as outwards.
        Sdf ring = [sdf = RoundBox(box, radius)](float x, float y) { return std::fabs(sdf(x, y)); };
        Fill(img, ring, Solid(c), glow * 2, 0.7f);
    }
    Stroke(img, RoundBox(box, radius), width, Solid(c));
    Stroke(img, RoundBox(box, radius), width * 0.35f, Solid({1, 1, 1, 1}), 0.5f);
    return img;
}

Image MakeMask(const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Color c = Hex(e.value("color", std::string("#000000")));
    float radius = e.value("radius", 0.0f);
    // Without a radius the canvas is cleared to the colour instead of filled through a shape, so
    // its border pixels get no softened edge.
    if (radius > 0) Fill(img, RoundBox({0, 0, float(w), float(h)}, radius), Solid(c));
    else Clear(img, c);
    return img;
}

Image MakeDot(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    float cx = w / 2.0f, cy = h / 2.0f, rad = std::min(w, h) / 2.0f - 3;
    Fill(img, Circle(cx, cy + 1.5f, rad), Solid({0, 0, 0, 1}), 4, 0.25f);
    Fill(img, Circle(cx, cy, rad), Solid({1, 1, 1, 1}));
    // The white disc stays visible as a rim of 15 percent of the radius but at least 2 px: a 40 px
    // dot has radius 17 and a rim of 2.55, a 20 px dot would get 1.05 and is raised to 2.
    Fill(img, Circle(cx, cy, rad - std::max(2.0f, rad * 0.15f)), Linear(0, cy - rad, c.top, 0, cy + rad, c.bottom));
    Fill(img, Ellipse(cx, cy - rad * 0.4f, rad * 0.45f, rad * 0.25f), Solid({1, 1, 1, 1}), 2, 0.45f);
    return img;
}

// Paints fading rays with one fill whose shape and colour are both computed per pixel, then lays a
// soft glow over the centre where the rays meet.
Image MakeRays(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Color c = PaletteColor(r, e.at("colors"), "top");
    int rays = e.value("rays", 12);
    float cx = w / 2.0f, cy = h / 2.0f, rad = std::min(w, h) / 2.0f;
    Fill(img, [&](float x, float y) {
            float ang = std::atan2(y - cy, x - cx);
            // The angle is counted in rays and reduced to its distance from the nearest whole ray,
            // 0 to 0.5. With 12 rays a ray comes every 30 degrees.
            float k = std::fabs(std::remainder(ang * rays / (2 * Pi), 1.0f));  // 0 at a ray's centre
            // A ray ends where k reaches 0.22, so with 12 rays it spans 6.6 degrees to each side.
            // The result is a scaled fraction and not a distance in pixels; the factor 30 sets how
            // sharp the ray's sides are.
            return (k - 0.22f) * 30.0f;
        },
        [&](float x, float y) {
            // Opacity falls with the square: 1 at the centre, 0.25 at half the radius, 0 at the
            // rim. The clamp matters in the corners, where 1 - d is negative and its square would
            // grow again.
            float d = std::hypot(x - cx, y - cy) / rad;
            return c.WithAlpha(std::max(0.0f, 1 - d) * std::max(0.0f, 1 - d));
        },
        1.0f, 1.0f, nullptr, false);
    Fill(img, Circle(cx, cy, rad * 0.45f), Radial(cx, cy, rad * 0.45f, c.WithAlpha(0.8f), c.WithAlpha(0)), 1);
    return img;
}

// Builds the wheel from the outside in: shadow, rim, coloured segments, dividing lines, then
// lights on the rim. Fill colour, lines and lights share one angle convention, so a change to one
// must be made to all three.
Image MakeWheel(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    float cx = w / 2.0f, cy = h / 2.0f, rad = std::min(w, h) / 2.0f - 12;
    Set rim = GetSet(r, e.at("colors"));
    std::vector<Color> seg;
    // The number of names sets the number of segments. At least one is needed, because n is a
    // divisor below.
    for (const auto& s : e.at("segments")) seg.push_back(PaletteColor(r, s.get<std::string>(), "top"));
    int n = static_cast<int>(seg.size());
    Fill(img, Circle(cx, cy + 8, rad), Solid({0.1f, 0.05f, 0.15f, 1}), 18, 0.35f);
    Fill(img, Circle(cx, cy, rad), Linear(0, cy - rad, rim.top, 0, cy + rad, rim.bottom));
    Stroke(img, Circle(cx, cy, rad - 1), 3, Solid(rim.outline));
    // The rim is 34 px wide; the lights further down sit at rad - 17, its middle.
    float inner = rad - 34;
    // Segments centred on the slot directions, slot 1 at the top, clockwise.
    Fill(img, Circle(cx, cy, inner), [&](float x, float y) {
        float ang = std::atan2(x - cx, -(y - cy));  // 0 at the top, clockwise
        // Adding 0.5 centres segment 0 on the top, and adding n keeps the value positive for the
        // modulo. With n = 8, straight up gives 8.5 and so 0, 30 degrees gives 9.17 and so 1, and
        // -30 degrees gives 7.83 and so 7.
        int k = static_cast<int>(std::floor((ang / (2 * Pi)) * n + 0.5f + n)) % n;
        float d = std::hypot(x - cx, y - cy) / inner;
        // Each segment is paler at the hub and reaches its full colour at the rim.
        return Mix(Lighten(seg[k], 0.35f), seg[k], d);
    });
    for (int k = 0; k < n; ++k) {
        // Half a slot past each centre is where the segment index changes, at 22.5 degrees for the
        // first of eight, so the line covers the colour change.
        float ang = (k + 0.5f) * 2 * Pi / n;
        float ex = cx + std::sin(ang) * inner, ey = cy - std::cos(ang) * inner;
        Fill(img, Capsule(cx, cy, ex, ey, 2.5f), Solid({1, 1, 1, 1}), 1, 0.9f);
    }
    for (int k = 0; k < n * 2; ++k) {  // rim lights
        // Two lights per segment: even k falls on a segment's centre, odd k on a dividing line,
        // and the two kinds alternate in tint.
        float ang = k * Pi / n;
        float lx = cx + std::sin(ang) * (rad - 17), ly = cy - std::cos(ang) * (rad - 17);
        Fill(img, Circle(lx, ly, 7), Solid(k % 2 ? Color{1, 1, 0.85f, 1} : Color{1, 0.95f, 0.6f, 1}));
        Fill(img, Circle(lx, ly, 12), Solid({1, 1, 0.8f, 1}), 10, 0.35f);
    }
    return img;
}

Image MakePointer(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    float cx = w / 2.0f;
    // The circle and the triangle overlap between 0.45 h and the circle's lower edge, so they
    // merge into one drop shape with its tip at h - 6, which leaves room for the shadow 5 px
    // lower.
    Sdf shape = Union(Circle(cx, h * 0.36f, w * 0.36f), Polygon({{cx - w * 0.3f, h * 0.45f}, {cx + w * 0.3f, h * 0.45f}, {cx, h - 6.0f}}));
    Fill(img, Offset(shape, 0, 5), Solid({0, 0, 0, 1}), 8, 0.3f);
    Fill(img, shape, Solid(c.outline));
    // A negative Grow shrinks the shape, which leaves a 4 px outline all round.
    Fill(img, Grow(shape, -4), Linear(0, 0, c.top, 0, float(h), c.bottom));
    Fill(img, Circle(cx, h * 0.36f, w * 0.15f), Solid({1, 1, 1, 1}), 1, 0.9f);
    return img;
}

// Renders the text in white and uses just its alpha: once blurred for the outline and shadow, once
// sharp for the gradient lettering. The emoji goes on last, over the final letter.
Image MakeLogo(GlyphSource& glyphs, const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    Image text = glyphs.Text(e.at("text"), static_cast<int>(h * 0.6f), {1, 1, 1, 1});
    // The emoji sits on the last letter's shoulder and reaches past it: leave it room.
    const bool hasEmoji = e.contains("emoji");
    const int emSize = static_cast<int>(h * 0.42f);
    const float emReach = hasEmoji ? emSize * 0.7f : 0.0f;
    // Text is only ever shrunk, never enlarged. With w = 800, h = 200 and an emoji, emReach is
    // 58.8 and 681.2 px remain, so 900 px wide lettering is scaled by about 0.76.
    float scale = std::min(1.0f, (w - 60.0f - emReach) / text.Width());
    if (scale < 1) text = Resize(text, static_cast<int>(text.Width() * scale), static_cast<int>(text.Height() * scale));
    // The text is centred in the width without the emoji's reach, so lettering and emoji look
    // centred together.
    float tx = (w - emReach - text.Width()) / 2.0f, ty = (h - text.Height()) / 2.0f;
    // The 16 px border gives the blur room to spread beyond the letters; the draws below subtract
    // the same 16 to line up with the text.
    Image outline = Pad(text, 16);
    outline = BoxBlur(outline, 4, 2);
    // Thick outline from the blurred alpha, then the lettering with a vertical gradient.
    Image thick(outline.Width(), outline.Height());
    for (int y = 0; y < outline.Height(); ++y)
        for (int x = 0; x < outline.Width(); ++x) {
            // Multiplying the blurred alpha by 4 makes it solid wherever it is at least 0.25,
            // which turns the soft halo into a thick outline with a short fade.
            float a = std::min(1.0f, outline.At(x, y).a * 4);
            Color o = c.outline;
            // Pixels hold colour already multiplied by alpha, so both must be set together; the
            // gradient loop below does the same.
            thick.At(x, y) = {o.r * a, o.g * a, o.b * a, a};
        }
    DropShadow(img, thick, tx - 16, ty - 16 + 8, 6, 0.4f);
    Draw(img, thick, tx - 16, ty - 16);
    Image grad = text;
    for (int y = 0; y < grad.Height(); ++y) {
        Color col = Mix(c.top, c.bottom, static_cast<float>(y) / grad.Height());
        for (int x = 0; x < grad.Width(); ++x) {
            float a = grad.At(x, y).a;
            grad.At(x, y) = {col.r * a, col.g * a, col.b * a, a};
        }
    }
    Draw(img, grad, tx, ty);
    if (hasEmoji) {
        Image em = EmojiWithShadow(glyphs, ParseCodePoint(e.at("emoji")), emSize);
        // The emoji overlaps the text by 35 percent of its width. The limits here and on the next
        // line keep it from crossing the right and upper borders of the canvas.
        const float ex = std::min(tx + text.Width() - em.Width() * 0.35f, float(w - em.Width()));
        Draw(img, em, ex, std::max(0.0f, ty - em.Height() * 0.45f));
    }
    return img;
}

// Icons: an emoji, or a drawn shape, optionally with a small badge.
Image MakeStar(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    float cx = w / 2.0f, cy = h * 0.54f, outer = std::min(static_cast<float>(w), h * 1.05f) * 0.5f - 6;
    // The star is built 4 px smaller and grown by 4, which rounds its tips while its size stays
    // close to outer.
    Sdf star = Grow(Star(cx, cy, outer - 4, (outer - 4) * 0.5f, 5), 4);
    Fill(img, Offset(star, 0, 4), Solid({0.2f, 0.1f, 0, 1}), 8, 0.3f);
    Fill(img, star, Solid(c.outline));
    // The shrink sets the outline's width: 7 percent of the outer radius, but at least 3 px.
    Fill(img, Grow(star, -std::max(3.0f, outer * 0.07f)), Linear(0, cy - outer, c.top, 0, cy + outer, c.bottom));
    Fill(img, Intersect(Grow(star, -outer * 0.16f), Circle(cx - outer * 0.2f, cy - outer * 0.9f, outer * 0.95f)), Solid({1, 1, 1, 1}), 2, 0.35f);
    return img;
}

Image MakeCoin(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    float cx = w / 2.0f, cy = h / 2.0f - 2, rad = std::min(w, h) / 2.0f - 6;
    Fill(img, Circle(cx, cy + 4, rad), Solid({0.2f, 0.1f, 0, 1}), 8, 0.3f);
    // The edge disc is lowered by 6 percent of the radius, so once the outline disc covers it a
    // thin crescent remains below as the coin's thickness.
    Fill(img, Circle(cx, cy + rad * 0.06f, rad), Solid(c.edge));
    Fill(img, Circle(cx, cy, rad), Solid(c.outline));
    Fill(img, Circle(cx, cy, rad - 3), Linear(cx - rad, cy - rad, c.top, cx + rad, cy + rad, c.bottom));
    Stroke(img, Circle(cx, cy, rad * 0.72f), std::max(2.0f, rad * 0.07f), Solid(c.edge), 0.8f);
    Sdf star = Grow(Star(cx, cy, rad * 0.42f, rad * 0.2f, 5), 1.5f);
    Fill(img, Offset(star, 0, 2), Solid(c.edge), 2, 0.8f);
    Fill(img, star, Solid(Lighten(c.top, 0.4f)));
    // Two overlapping circles leave a lens of light at the upper left, where the face gradient
    // also starts.
    Fill(img, Intersect(Circle(cx, cy, rad - 5), Circle(cx - rad * 0.5f, cy - rad * 0.5f, rad * 0.6f)), Solid({1, 1, 1, 1}), 4, 0.35f);
    return img;
}

Image MakeBolt(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Set c = GetSet(r, e.at("colors"));
    // Corner points are given as fractions of the canvas, so the bolt stretches with it when w and
    // h differ.
    auto P = [&](float x, float y) { return std::make_pair(w * x, h * y); };
    Sdf bolt = Grow(Polygon({P(0.58f, 0.06f), P(0.2f, 0.56f), P(0.46f, 0.56f), P(0.36f, 0.94f), P(0.8f, 0.4f), P(0.54f, 0.4f)}), 3);
    Fill(img, Offset(bolt, 0, 4), Solid({0.1f, 0.1f, 0, 1}), 8, 0.3f);
    Fill(img, bolt, Solid(c.outline));
    Fill(img, Grow(bolt, -5), Linear(0, 0, c.top, 0, float(h), c.bottom));
    Fill(img, Intersect(Grow(bolt, -9), Circle(w * 0.3f, 0, h * 0.55f)), Solid({1, 1, 1, 1}), 2, 0.4f);
    return img;
}

Image MakeVideo(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    // The block takes the middle 68 percent of the height, which leaves a transparent strip above
    // and below in a square icon.
    Block(img, {6, h * 0.16f, w - 6.0f, h * 0.84f}, h * 0.16f, GetSet(r, e.at("colors")), 6);
    // The block's depth of 6 shortens its face from below, so the face's centre, and with it the
    // glyph, lies 3 px above the middle.
    Glyph(img, "play", w / 2.0f, h / 2.0f - 3, h * 0.42f, {1, 1, 1, 1});
    return img;
}

// Three stacked bands, glow, lighter body and core, make a glowing line. MakeMarker has the same
// default colours so the two match.
Image MakeLink(const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Color glow = Hex(e.value("glow", std::string("#ffb02e"))), core = Hex(e.value("core", std::string("#fff7c2")));
    float cy = h / 2.0f;
    // The boxes extend 40 px past both sides, so their rounded ends lie off the canvas and the
    // strip reaches its left and right borders at full height.
    Fill(img, RoundBox({-40, cy - h * 0.42f, w + 40.0f, cy + h * 0.42f}, h * 0.4f), Solid(glow), h * 0.5f, 0.7f);
    Fill(img, RoundBox({-40, cy - h * 0.2f, w + 40.0f, cy + h * 0.2f}, h * 0.2f), Solid(Lighten(glow, 0.3f)));
    Fill(img, RoundBox({-40, cy - h * 0.09f, w + 40.0f, cy + h * 0.09f}, h * 0.09f), Solid(core));
    return img;
}

Image MakeMarker(const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Color glow = Hex(e.value("glow", std::string("#ffb02e"))), core = Hex(e.value("core", std::string("#fff7c2")));
    float cx = w / 2.0f, cy = h / 2.0f, rad = std::min(w, h) / 2.0f;
    Fill(img, Circle(cx, cy, rad * 0.55f), Solid(glow), rad * 0.8f, 0.8f);
    Fill(img, Circle(cx, cy, rad * 0.34f), Solid(Lighten(glow, 0.3f)));
    Fill(img, Star(cx, cy, rad * 0.3f, rad * 0.12f, 4), Solid(core));
    Fill(img, Circle(cx, cy, rad * 0.14f), Solid({1, 1, 1, 1}));
    return img;
}

Image MakeDashes(const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Color c = Hex(e.value("color", std::string("#ff4d5e")));
    float cy = h / 2.0f, dash = e.value("dash", 26.0f);
    // Only whole dashes are drawn, with gaps of 0.6 dash. At w = 128 and the default dash they
    // start at 4, 45.6 and 87.2; a fourth would end past the border. The dash must be positive for
    // x to advance.
    for (float x = 4; x + dash <= w; x += dash * 1.6f) {
        // The wider white capsule goes under the coloured one and remains as a rim around it.
        Fill(img, Capsule(x + h * 0.3f, cy, x + dash - h * 0.3f, cy, h * 0.3f), Solid({1, 1, 1, 1}));
        Fill(img, Capsule(x + h * 0.3f, cy, x + dash - h * 0.3f, cy, h * 0.2f), Solid(c));
    }
    return img;
}

Image MakeEmojiIcon(GlyphSource& glyphs, const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    float fill = e.value("fill", 0.86f);
    // The default of 0.86 leaves space for the padding EmojiWithShadow adds: on a 100 px icon the
    // emoji is asked for at 86 and gets 6 px on each side, 98 in all if the glyph is that wide.
    Image em = EmojiWithShadow(glyphs, ParseCodePoint(e.at("emoji")), static_cast<int>(std::min(w, h) * fill));
    Draw(img, em, std::round((w - em.Width()) / 2.0f), std::round((h - em.Height()) / 2.0f));
    if (e.contains("badge")) {
        int bs = static_cast<int>(std::min(w, h) * 0.42f);
        // MakeCoin and MakeStar read nothing but colors, so this one key is a full recipe for
        // either.
        nlohmann::json be = {{"colors", e.value("badgeColors", std::string("gold"))}};
        // Only the value coin selects the coin; every other badge value gives a star.
        Image badge = e.at("badge") == "coin" ? MakeCoin(r, be, bs, bs) : MakeStar(r, be, bs, bs);
        Draw(img, badge, w - bs - 2.0f, h - bs - 2.0f);
    }
    return img;
}

Image MakeGuide(GlyphSource& glyphs, const Recipes& r, const nlohmann::json& e, int w, int h)
{
    // A little board for the help pages: the pair and the path that links it, blocking tiles,
    // optionally the board's edge (the path may run outside it), arrows for a shift, a badge.
    Image img = MakeCard(r, {{"colors", "cream"}, {"radius", 30.0f}}, w, h);
    int cols = e.at("grid").at(0), rows = e.at("grid").at(1);
    // Square cells take the tighter of the two directions. A 400x300 card with a 6 by 4 grid
    // allows 60 and 64, so cells are 60 px and the grid starts at 20, 27.
    float cell = std::min((w - 40.0f) / cols, (h - 44.0f) / rows);
    float ox = (w - cell * cols) / 2.0f, oy = (h - 6 - cell * rows) / 2.0f;
    // Cells are column and row, counted from 0. Further array elements are ignored here, so tiles
    // and arrows can carry a third one.
    auto centre = [&](const nlohmann::json& c) {
        return std::make_pair(ox + (c.at(0).get<int>() + 0.5f) * cell, oy + (c.at(1).get<int>() + 0.5f) * cell);
    };
    if (e.contains("board")) {  // the board's own cells; the rest is the empty ring around it
        const auto& bd = e.at("board");
        // The board is given by its first and last cell, both included, hence the + 1 on the far
        // side.
        Rect plate{ox + bd.at(0).get<int>() * cell - 4, oy + bd.at(1).get<int>() * cell - 4,
                   ox + (bd.at(2).get<int>() + 1) * cell + 4, oy + (bd.at(3).get<int>() + 1) * cell + 4};
        Fill(img, RoundBox(plate, 16), Solid(Hex("#f3ddb8")));
        Stroke(img, RoundBox(plate, 16), 3, Solid(Hex("#d9b27a")));
    }
    // Paints a small tile with shadow, side and face. A code point of 0 leaves the face blank, as
    // for blockers, which also get duller colours.
    auto tile = [&](const nlohmann::json& c, uint32_t cp, bool blocker) {
        auto [cx, cy] = centre(c);
        float half = cell * 0.43f;
        Fill(img, RoundBox({cx - half, cy - half + 3, cx + half, cy + half + 3}, cell * 0.17f), Solid({0.3f, 0.2f, 0.1f, 1}), 5, 0.2f);
        Fill(img, RoundBox({cx - half, cy - half, cx + half, cy + half}, cell * 0.17f), Solid(Hex(blocker ? "#c9b79c" : "#f5a83b")));
        Fill(img, RoundBox({cx - half + 2, cy - half, cx + half - 2, cy + half - cell * 0.08f}, cell * 0.15f),
             Solid(Hex(blocker ? "#e6d9c4" : "#fffdf5")));
        if (cp) {
            Image em = glyphs.Emoji(cp, static_cast<int>(cell * 0.6f));
            Draw(img, em, std::round(cx - em.Width() / 2.0f), std::round(cy - em.Height() / 2.0f - cell * 0.04f));
        }
    };
    for (const auto& b : e.value("blockers", nlohmann::json::array())) tile(b, 0, true);
    if (e.contains("path")) {
        const auto& path = e.at("path");
        // Each step joins a cell to the one before it, so the path lists its corners and need not
        // name the cells between.
        for (size_t i = 1; i < path.size(); ++i) {
            auto [ax, ay] = centre(path[i - 1]);
            auto [bx, by] = centre(path[i]);
            Fill(img, Capsule(ax, ay, bx, by, 9), Solid(Hex("#ffb02e")), 6, 0.7f);
            Fill(img, Capsule(ax, ay, bx, by, 4), Solid({1, 0.97f, 0.8f, 1}));
        }
        // The end tiles come after the lines so they cover the line ends. Both show the same
        // emoji, and the path must hold at least one cell for front and back to exist.
        uint32_t cp = ParseCodePoint(e.at("emoji"));
        tile(path.front(), cp, false);
        tile(path.back(), cp, false);
    }
    for (const auto& t : e.value("tiles", nlohmann::json::array())) tile(t, ParseCodePoint(t.at(2).get<std::string>()), false);
    for (const auto& a : e.value("arrows", nlohmann::json::array())) {
        auto [cx, cy] = centre(a);
        // The third element is a glyph name as in Glyph, so an unknown one throws there.
        Glyph(img, a.at(2).get<std::string>(), cx, cy, cell * 0.5f, Hex("#ff8a1e"));
    }
    if (e.contains("badge")) {
        // Here the badge is an emoji code point and not the coin or star choice of MakeEmojiIcon,
        // and it needs badgeAt for its cell.
        Image em = EmojiWithShadow(glyphs, ParseCodePoint(e.at("badge")), static_cast<int>(cell * 0.8f));
        auto [cx, cy] = centre(e.at("badgeAt"));
        Draw(img, em, std::round(cx - em.Width() / 2.0f), std::round(cy - em.Height() / 2.0f));
    }
    return img;
}

Image MakeSpinner(const Recipes& r, const nlohmann::json& e, int w, int h)
{
    Image img(w, h);
    Color c = PaletteColor(r, e.at("colors"), "top");
    int dots = e.value("dots", 8);
    float cx = w / 2.0f, cy = h / 2.0f, rad = std::min(w, h) * 0.36f, dot = std::min(w, h) * 0.09f;
    for (int i = 0; i < dots; ++i) {
        // The first dot is at the top and the rest follow clockwise, since y grows downwards. With
        // 8 dots k rises from 0.125 to 1, which takes the opacity from 0.34 to 1 and the dot's
        // size from 0.65 to full.
        float ang = i * 2 * Pi / dots - Pi / 2, k = (i + 1.0f) / dots;  // brightest at the head
        float x = cx + std::cos(ang) * rad, y = cy + std::sin(ang) * rad;
        Fill(img, Circle(x, y + 2, dot * (0.6f + 0.4f * k)), Solid({0, 0, 0, 1}), 4, 0.2f * k);
        Fill(img, Circle(x, y, dot * (0.6f + 0.4f * k)), Solid(c), 1, 0.25f + 0.75f * k);
    }
    return img;
}

Image MakeParticle(const nlohmann::json& e, int w, int h)
{
    // White, so an emitter's colour over life tints it; soft edges blend when many overlap.
    Image img(w, h);
    std::string shape = e.at("shape");
    float cx = w / 2.0f, cy = h / 2.0f, rad = std::min(w, h) / 2.0f;
    Color white{1, 1, 1, 1};
    if (shape == "dot") {
        Fill(img, Circle(cx, cy, rad * 0.5f), Solid(white), rad * 0.9f);
    } else if (shape == "spark") {
        Fill(img, Circle(cx, cy, rad * 0.3f), Solid(white), rad * 0.6f, 0.6f);
        Fill(img, Star(cx, cy, rad * 0.95f, rad * 0.12f, 4), Solid(white), 2);
    } else if (shape == "star") {
        Fill(img, Grow(Star(cx, cy, rad * 0.8f, rad * 0.4f, 5), rad * 0.08f), Solid(white), 2);
    } else if (shape == "ring") {
        // A band of 0.08 rad to each side of a circle at 0.7 rad; the softness then blurs it
        // towards the centre and the border.
        Fill(img, [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - rad * 0.7f) - rad * 0.08f; },
             Solid(white), rad * 0.25f);
    } else if (shape == "confetti") {
        Fill(img, RoundBox({cx - rad * 0.35f, cy - rad * 0.8f, cx + rad * 0.35f, cy + rad * 0.8f}, rad * 0.12f), Solid(white));
    } else {
        throw std::runtime_error("unknown particle shape \"" + shape + "\"");
    }
    return img;
}

Image MakeTileBack(const nlohmann::json& e, int w, int h)
{
    // The soft shadow a tile casts on the board; the tile pictures bring their own face.
    Image img(w, h);
    float m = e.value("margin", 14.0f);
    // The box sits 6 px lower at the top and 4 px lower at the bottom, so more of the shadow shows
    // under a tile than above it.
    Fill(img, RoundBox({m, m + 6, w - m, h - m + 4}, w * 0.16f), Solid({0.15f, 0.1f, 0.2f, 1}), 14, e.value("opacity", 0.22f));
    return img;
}

}  // namespace

// Queues one job per recipe item; nothing is drawn here. The jobs keep a reference to r, so it
// must stay alive and unchanged until the last of them has run, while the item itself is copied
// into its job.
void AddUiJobs(const Recipes& r, std::vector<Job>& jobs)
{
    for (const nlohmann::json* list : {&r.icons, &r.ui}) {
        // The address tells which list is being read, and the group name later decides the sort
        // order in Sink::Entries.
        std::string group = list == &r.icons ? "icons" : "ui";
        for (const auto& e : list->at("items")) {
            // These fields are read while the jobs are being collected, so an item lacking one
            // fails right here; errors in the remaining fields, or an unknown kind, appear when
            // the job runs.
            std::vector<std::string> packs = e.at("packs").get<std::vector<std::string>>();
            std::string name = e.at("name"), kind = e.at("kind");
            int w = e.at("size").at(0), h = e.at("size").at(1);
            jobs.push_back([=, &r](GlyphSource& glyphs, Sink& sink) {
                Image img;
                if (kind == "emoji") img = MakeEmojiIcon(glyphs, r, e, w, h);
                else if (kind == "button") img = MakeButton(r, e, w, h);
                else if (kind == "circleButton") img = MakeCircleButton(r, e, w, h);
                else if (kind == "panel") img = MakePanel(r, e, w, h);
                else if (kind == "card") img = MakeCard(r, e, w, h);
                else if (kind == "ribbon") img = MakeRibbon(r, e, w, h);
                else if (kind == "barTrack") img = MakeBar(r, e, w, h, true);
                else if (kind == "barFill") img = MakeBar(r, e, w, h, false);
                else if (kind == "ring") img = MakeRing(r, e, w, h);
                else if (kind == "frame") img = MakeFrame(r, e, w, h);
                else if (kind == "mask") img = MakeMask(e, w, h);
                else if (kind == "dot") img = MakeDot(r, e, w, h);
                else if (kind == "rays") img = MakeRays(r, e, w, h);
                else if (kind == "wheel") img = MakeWheel(r, e, w, h);
                else if (kind == "pointer") img = MakePointer(r, e, w, h);
                else if (kind == "logo") img = MakeLogo(glyphs, r, e, w, h);
                else if (kind == "star") img = MakeStar(r, e, w, h);
                else if (kind == "coin") img = MakeCoin(r, e, w, h);
                else if (kind == "bolt") img = MakeBolt(r, e, w, h);
                else if (kind == "video") img = MakeVideo(r, e, w, h);
                else if (kind == "link") img = MakeLink(e, w, h);
                else if (kind == "marker") img = MakeMarker(e, w, h);
                else if (kind == "dashes") img = MakeDashes(e, w, h);
                else if (kind == "guide") img = MakeGuide(glyphs, r, e, w, h);
                else if (kind == "spinner") img = MakeSpinner(r, e, w, h);
                else if (kind == "tileBack") img = MakeTileBack(e, w, h);
                else if (kind == "particle") img = MakeParticle(e, w, h);
                else throw std::runtime_error("picture \"" + name + "\": unknown kind \"" + kind + "\"");
                // Stays empty unless the recipe gives a slice, which needs four numbers.
                std::optional<Slice> slice;
                if (e.contains("slice")) {
                    const auto& s = e.at("slice");
                    slice = Slice{s.at(0), s.at(1), s.at(2), s.at(3)};
                }
                Picture pic;
                pic.packs = packs;
                pic.name = name;
                // The path has no extension because Sink::Add appends it. An item without dir and
                // file lands in ui under its own name, and that includes icons.
                pic.file = e.value("dir", std::string("ui")) + "/" + e.value("file", name);
                pic.group = group;
                pic.note = e.value("note", std::string());
                pic.image = std::move(img);
                // Indexed is the default, so a recipe must set indexed to false to get full
                // colour.
                pic.mode = e.value("indexed", true) ? PngMode::Indexed : PngMode::Truecolor;
                pic.slice = slice;
                sink.Add(std::move(pic));
            });
        }
    }
}

}  // namespace artgen
