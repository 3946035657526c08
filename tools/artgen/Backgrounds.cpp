// Full-screen backgrounds (game backgrounds, their previews, the menu background): layered flat
// illustrations — skies, hills, seas, dunes, forests, bokeh, stripes — each from a style, a
// palette and a seed. Flat layers with gentle gradients keep them small as palette PNGs.
#include <cmath>
#include <stdexcept>

#include "Generators.h"

namespace artgen {

namespace {

constexpr float Pi = static_cast<float>(M_PI);

// What the drawing helpers share while one background is made. It refers to the recipe entry and
// the image without owning them, so both must outlive it. Sky and Hill loop over w and h, so these
// must equal the image's size. Every random draw advances the one rng, so adding, removing or
// reordering a draw changes all that follows in the picture.
struct Bg {
    const nlohmann::json& e;
    Image& img;
    Rng rng;
    int w, h;
    Color C(const std::string& key) const { return Hex(e.at(key).get<std::string>()); }
    // The index wraps round the list, so with three accents layer 3 gets accent 0 again, and a raw
    // random number is a valid index too. The recipe must list at least one accent.
    Color Accent(size_t i) const
    {
        const auto& a = e.at("accents");
        return Hex(a.at(i % a.size()).get<std::string>());
    }
};

// Vertical sky gradient written directly (the whole picture, so no shape test is needed).
void Sky(Bg& b, const std::vector<std::pair<float, Color>>& stops)
{
    // The gradient runs straight down, so one sample per row, taken at the pixel centre, serves
    // the whole row.
    Paint p = LinearStops(0, 0, 0, static_cast<float>(b.h), stops);
    for (int y = 0; y < b.h; ++y) {
        Color c = p(0, y + 0.5f);
        // Pixels hold colour already multiplied by alpha. They are overwritten, not blended, so
        // the sky has to be the first layer.
        for (int x = 0; x < b.w; ++x) b.img.At(x, y) = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    }
}

// One sine of a horizon: amp in pixels, freq in radians per pixel, phase in radians.
struct Wave {
    float amp, freq, phase;
};

// The region below a wavy horizon; the distance is scaled by the slope so edges stay crisp.
void Hill(Bg& b, float baseY, std::vector<Wave> waves, const Paint& paint, float soft = 1.0f)
{
    // The sum of all amplitudes is the most the horizon can rise above baseY, so the bounds below
    // hold every crest plus the soft edge.
    float maxAmp = 0;
    for (const Wave& wv : waves) maxAmp += std::fabs(wv.amp);
    Rect bounds{0, baseY - maxAmp - soft, static_cast<float>(b.w), static_cast<float>(b.h)};
    // The horizon and its slope per column, once, instead of per pixel.
    std::vector<float> height(b.w), norm(b.w);
    for (int x = 0; x < b.w; ++x) {
        float fx = x + 0.5f, hy = baseY, slope = 0;
        for (const Wave& wv : waves) {
            hy += wv.amp * std::sin(fx * wv.freq + wv.phase);
            // The derivative of the height line above; both must change together or the edge width
            // will be wrong.
            slope += wv.amp * wv.freq * std::cos(fx * wv.freq + wv.phase);
        }
        height[x] = hy;
        // Turns the vertical distance to the horizon into the distance square to its tangent. At
        // slope 1 the factor is 0.707, so a point 10 pixels straight below counts as about 7
        // pixels inside.
        norm[x] = 1.0f / std::sqrt(1 + slope * slope);
    }
    int w = b.w;
    // The local distance is not a bound across columns, so no run skipping.
    Fill(b.img,
         [&, w](float x, float y) {
             // Picks the column whose height was computed above; the clamp keeps the index within
             // the two vectors. The result is negative below the horizon, which is the inside of
             // the shape, because y grows downwards.
             int col = std::clamp(static_cast<int>(x), 0, w - 1);
             return (height[col] - y) * norm[col];
         },
         paint, soft, 1.0f, &bounds, false);
}

std::vector<Wave> RandomWaves(Rng& rng, float amp, int width)
{
    std::vector<Wave> out;
    // The frequency of one full period across the picture. The waves below make about 1, 3 and 6
    // periods at falling strength, whatever the width, and together reach at most 1.6 times amp.
    float base = 2 * Pi / width;
    out.push_back({amp, base * rng.Uniform(0.8f, 1.6f), rng.Uniform(0, 2 * Pi)});
    out.push_back({amp * 0.45f, base * rng.Uniform(2.2f, 3.5f), rng.Uniform(0, 2 * Pi)});
    out.push_back({amp * 0.15f, base * rng.Uniform(5.0f, 7.0f), rng.Uniform(0, 2 * Pi)});
    return out;
}

void Cloud(Bg& b, float cx, float cy, float s, float opacity)
{
    // Three overlapping circles give the bumps and a rounded box the flat base. All sizes are
    // fractions of s, which is roughly half the cloud's width.
    Sdf cloud = Union(Union(Circle(cx - s * 0.55f, cy + s * 0.1f, s * 0.42f), Circle(cx, cy - s * 0.12f, s * 0.55f)),
                      Union(Circle(cx + s * 0.55f, cy + s * 0.12f, s * 0.38f),
                            RoundBox({cx - s * 0.95f, cy + s * 0.05f, cx + s * 0.95f, cy + s * 0.5f}, s * 0.22f)));
    // The left circle reaches 0.97 s sideways, the middle one 0.67 s up, and the shadow, shifted
    // by 0.08 s, about 0.6 s down. Change the shapes and this box must still hold them, or they
    // are cut off.
    Rect bounds{cx - s * 1.1f, cy - s * 0.8f, cx + s * 1.1f, cy + s * 0.7f};
    // The bluish shadow goes down first, so the white body hides all but its lower rim.
    Fill(b.img, Offset(cloud, 0, s * 0.08f), Solid({0.55f, 0.65f, 0.85f, 1}), 1, opacity * 0.35f, &bounds);
    Fill(b.img, cloud, Linear(0, cy - s * 0.6f, {1, 1, 1, 1}, 0, cy + s * 0.5f, {0.93f, 0.96f, 1, 1}), 1, opacity, &bounds);
}

void Sun(Bg& b, float cx, float cy, float r, Color c)
{
    Rect glow{cx - r * 2.6f, cy - r * 2.6f, cx + r * 2.6f, cy + r * 2.6f};
    // The wide soft glow comes before the disc, which then covers its middle with a crisp edge.
    Fill(b.img, Circle(cx, cy, r * 1.5f), Solid(Lighten(c, 0.3f)), r * 2.0f, 0.45f, &glow);
    Rect disc{cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2};
    // The highlight sits 0.3 r above the centre, so the disc's lowest point is 1.3 r away from it,
    // just where the gradient arrives at the full colour.
    Fill(b.img, Circle(cx, cy, r), Radial(cx, cy - r * 0.3f, r * 1.3f, Lighten(c, 0.5f), c), 1, 1, &disc);
}

void Bokeh(Bg& b, int count, float minR, float maxR, float opacity)
{
    for (int i = 0; i < count; ++i) {
        float r = b.rng.Uniform(minR, maxR), x = b.rng.Uniform(0, static_cast<float>(b.w)), y = b.rng.Uniform(0, static_cast<float>(b.h));
        Color c = Lighten(b.Accent(b.rng.Next()), 0.3f);
        Rect bounds{x - r - 4, y - r - 4, x + r + 4, y + r + 4};
        // The paint is fainter in the middle than at the rim, which gives the look of an
        // out-of-focus light. The 4 pixel margin in the bounds leaves room for the edge softness
        // of 3.
        Fill(b.img, Circle(x, y, r), Radial(x, y, r, c.WithAlpha(0.5f), c.WithAlpha(0.9f)), 3, opacity * b.rng.Uniform(0.5f, 1), &bounds);
    }
}

void Sparkles(Bg& b, int count, float maxY, float size, Color c)
{
    for (int i = 0; i < count; ++i) {
        // Only the top maxY pixels get sparkles; the night style passes 60% of the height to keep
        // them in the sky.
        float x = b.rng.Uniform(0, static_cast<float>(b.w)), y = b.rng.Uniform(0, maxY), s = size * b.rng.Uniform(0.4f, 1);
        Rect bounds{x - s - 2, y - s - 2, x + s + 2, y + s + 2};
        Fill(b.img, Star(x, y, s, s * 0.28f, 4), Solid(c), 1, b.rng.Uniform(0.5f, 1), &bounds);
    }
}

void Stripes(Bg& b, float width, float angle, Color c, float opacity)
{
    float ca = std::cos(angle), sa = std::sin(angle);
    Fill(b.img, [=](float x, float y) {
            float u = x * ca + y * sa;
            // Stripes repeat every 2 * width, and the remainder measures to the nearest centre.
            // With width 10, u = 23 gives k = 3 and a result of -2, inside a stripe; u = 28 gives
            // k = 8 and 3, in the gap. Stripe and gap are thus equally wide.
            float k = std::fabs(std::remainder(u / (2 * width), 1.0f)) * 2 * width;  // distance to a stripe centre
            return k - width / 2;
        },
        Solid(c), 1, opacity);
}

void Dots(Bg& b, float spacing, float r, Color c, float opacity)
{
    // Both loops run up to one spacing past the edge, so dots cut by the right or bottom border
    // are still drawn.
    for (float y = spacing / 2; y < b.h + spacing; y += spacing) {
        int row = static_cast<int>(y / spacing);
        // Odd rows start half a spacing further right, which staggers the grid.
        for (float x = (row % 2) * spacing / 2; x < b.w + spacing; x += spacing) {
            Rect bounds{x - r - 2, y - r - 2, x + r + 2, y + r + 2};
            Fill(b.img, Circle(x, y, r), Solid(c), 1, opacity, &bounds);
        }
    }
}

void Trees(Bg& b, float baseY, float height, Color c, int count)
{
    for (int i = 0; i < count; ++i) {
        // Each tree stays within its own slot of w / count pixels, at 10 to 90% of it, so the row
        // looks irregular without large gaps or heaps.
        float x = (i + b.rng.Uniform(0.1f, 0.9f)) * b.w / count, th = height * b.rng.Uniform(0.7f, 1.2f), tw = th * 0.42f;
        float by = baseY + b.rng.Uniform(-10, 10);
        // Three overlapping triangles, each wider and lower than the one before. The lowest ends
        // 0.1 th below the base line, which the bounds allow for with 0.12 th.
        Sdf tree = Union(Union(Polygon({{x, by - th}, {x + tw * 0.6f, by - th * 0.45f}, {x - tw * 0.6f, by - th * 0.45f}}),
                               Polygon({{x, by - th * 0.75f}, {x + tw * 0.8f, by - th * 0.15f}, {x - tw * 0.8f, by - th * 0.15f}})),
                         Polygon({{x, by - th * 0.5f}, {x + tw, by + th * 0.1f}, {x - tw, by + th * 0.1f}}));
        Rect bounds{x - tw - 2, by - th - 2, x + tw + 2, by + th * 0.12f + 2};
        Fill(b.img, tree, Linear(0, by - th, Lighten(c, 0.12f), 0, by, c), 1, 1, &bounds);
    }
}

// Paints from back to front, since later layers cover earlier ones. The style picks the branch and
// so which colour keys the entry must have; a missing key makes the JSON lookup throw.
void Render(Bg& b)
{
    std::string style = b.e.at("style");
    float W = static_cast<float>(b.w), H = static_cast<float>(b.h);
    if (style == "meadow" || style == "night" || style == "dunes") {
        bool night = style == "night";
        Sky(b, {{0.0f, b.C("skyTop")}, {0.62f, b.C("skyBottom")}});
        if (night) {
            Sparkles(b, 70, H * 0.6f, 9, {1, 1, 0.9f, 1});
            float mx = W * 0.74f, my = H * 0.14f, mr = W * 0.085f;
            Fill(b.img, Circle(mx, my, mr * 1.6f), Solid({1, 1, 0.85f, 1}), mr * 2, 0.25f);
            // A second circle, shifted right and up, is cut out of the moon and leaves a crescent
            // lit at the lower left.
            Fill(b.img, Subtract(Circle(mx, my, mr), Circle(mx + mr * 0.45f, my - mr * 0.3f, mr * 0.85f)), Solid({1, 0.96f, 0.75f, 1}));
        } else {
            Sun(b, W * b.rng.Uniform(0.2f, 0.8f), H * 0.13f, W * (style == "dunes" ? 0.16f : 0.09f), b.C("sun"));
            if (style == "meadow")
                for (int i = 0; i < 4; ++i)
                    Cloud(b, b.rng.Uniform(0, W), H * b.rng.Uniform(0.06f, 0.36f), W * b.rng.Uniform(0.1f, 0.17f), 0.95f);
        }
        int layers = 4;
        for (int i = 0; i < layers; ++i) {
            // The bases lie at 58, 69, 80 and 91% of the height, far to near. Wave height grows
            // along with them, from 1 to 1.9 times, so near hills look larger.
            float baseY = H * (0.58f + 0.11f * i);
            Color c = b.Accent(static_cast<size_t>(i));
            Hill(b, baseY, RandomWaves(b.rng, H * (style == "dunes" ? 0.04f : 0.03f) * (1.0f + 0.3f * i), b.w),
                 Linear(0, baseY - H * 0.05f, Lighten(c, 0.15f), 0, baseY + H * 0.2f, Darken(c, 0.08f)));
        }
        if (style == "meadow")
            for (int i = 0; i < 28; ++i) {
                // The flowers stay in the lowest tenth, around the nearest hill, whose base is at
                // 91%, and so must be drawn after the hills.
                float x = b.rng.Uniform(0, W), y = H * b.rng.Uniform(0.9f, 0.99f), r = b.rng.Uniform(4, 8);
                Color petal = b.rng.Next() % 2 ? Color{1, 1, 1, 1} : Hex("#ffd6e8");
                Rect bounds{x - 3 * r, y - 3 * r, x + 3 * r, y + 3 * r};
                Fill(b.img, Star(x, y, r * 2, r * 1.2f, 5), Solid(petal), 1, 1, &bounds);
                Fill(b.img, Circle(x, y, r * 0.6f), Solid(Hex("#ffc93c")), 1, 1, &bounds);
            }
    } else if (style == "sea") {
        Sky(b, {{0.0f, b.C("skyTop")}, {0.35f, b.C("skyBottom")}, {0.36f, b.Accent(0)}, {1.0f, b.C("deep")}});
        Sun(b, W * 0.7f, H * 0.12f, W * 0.08f, b.C("sun"));
        for (int i = 0; i < 3; ++i) Cloud(b, b.rng.Uniform(0, W), H * b.rng.Uniform(0.06f, 0.22f), W * b.rng.Uniform(0.08f, 0.13f), 0.9f);
        // Light shafts in the water.
        for (int i = 0; i < 5; ++i) {
            float x = b.rng.Uniform(0, W), wdt = b.rng.Uniform(30, 70);
            Fill(b.img, Polygon({{x - wdt, H * 0.36f}, {x + wdt, H * 0.36f}, {x + wdt * 3, H}, {x + wdt * 1.4f, H}}),
                 Linear(0, H * 0.36f, {1, 1, 1, 0.22f}, 0, H, {1, 1, 1, 0}));
        }
        for (int i = 0; i < 3; ++i) {
            float baseY = H * (0.36f + 0.02f * i);
            Hill(b, baseY, {{H * 0.006f, 2 * Pi / (W / (4 + i)), b.rng.Uniform(0, 6)}}, Solid(Lighten(b.Accent(0), 0.2f + 0.1f * i)), 1);
        }
        for (int i = 0; i < 30; ++i) {
            float x = b.rng.Uniform(0, W), y = H * b.rng.Uniform(0.45f, 1.0f), r = b.rng.Uniform(5, 16);
            Rect bounds{x - r - 3, y - r - 3, x + r + 3, y + r + 3};
            Stroke(b.img, Circle(x, y, r), 2.5f, Solid({1, 1, 1, 1}), 0.55f);
            Fill(b.img, Circle(x - r * 0.35f, y - r * 0.35f, r * 0.25f), Solid({1, 1, 1, 1}), 1, 0.7f, &bounds);
        }
        // The sea floor comes last and hides the bubbles that fall below its edge.
        Hill(b, H * 0.93f, RandomWaves(b.rng, H * 0.015f, b.w), Linear(0, H * 0.9f, b.Accent(1), 0, H, Darken(b.Accent(1), 0.1f)));
    } else if (style == "forest") {
        Sky(b, {{0.0f, b.C("skyTop")}, {0.7f, b.C("skyBottom")}});
        Sun(b, W * 0.3f, H * 0.16f, W * 0.1f, b.C("sun"));
        for (int i = 0; i < 3; ++i) Cloud(b, b.rng.Uniform(0, W), H * b.rng.Uniform(0.05f, 0.3f), W * b.rng.Uniform(0.1f, 0.15f), 0.9f);
        for (int i = 0; i < 4; ++i) {
            float baseY = H * (0.6f + 0.1f * i);
            Color c = b.Accent(static_cast<size_t>(i));
            // Trees go before the hill of the same colour, which starts 2% lower and swallows
            // their feet, so both read as one ridge. Nearer rows have fewer and taller trees, from
            // 7 at 12% of the height to 4 at 21%.
            Trees(b, baseY, H * (0.12f + 0.03f * i), c, 7 - i);
            Hill(b, baseY + H * 0.02f, RandomWaves(b.rng, H * 0.015f, b.w), Solid(c));
        }
    } else if (style == "bokeh" || style == "candy" || style == "waves" || style == "sunburst") {
        Sky(b, {{0.0f, b.C("skyTop")}, {1.0f, b.C("skyBottom")}});
        if (style == "sunburst") {
            float cx = W / 2, cy = H * 0.3f;
            Color ray = b.C("ray");
            Fill(b.img, [=](float x, float y) {
                    float ang = std::atan2(y - cy, x - cx);
                    // Splits the circle into 16 sectors and gives the distance to the nearest
                    // ray's middle, from 0 to 0.5 of a sector. Where atan2 jumps from pi to -pi
                    // the value goes from 8 to -8, both whole numbers, so no seam shows.
                    float k = std::fabs(std::remainder(ang * 16 / (2 * Pi), 1.0f));
                    // Half of each sector is ray. Multiplying by the arc length of a sector at
                    // this radius turns the fraction into pixels, which keeps the edge equally
                    // sharp at every radius: at radius 160, k = 0.3 is about 3 pixels outside.
                    return (k - 0.25f) * std::hypot(x - cx, y - cy) * 2 * Pi / 16;
                },
                Radial(cx, cy, H * 0.8f, ray.WithAlpha(0.45f), ray.WithAlpha(0.0f)), 1.0f, 1.0f, nullptr, false);
            Fill(b.img, Circle(cx, cy, W * 0.3f), Solid(Lighten(ray, 0.4f)), W * 0.5f, 0.35f);
            for (int i = 0; i < 5; ++i) Cloud(b, b.rng.Uniform(0, W), H * b.rng.Uniform(0.72f, 0.95f), W * b.rng.Uniform(0.14f, 0.22f), 1);
        }
        if (style == "candy") {
            Stripes(b, W * 0.09f, Pi / 4, {1, 1, 1, 1}, 0.16f);
            Dots(b, W / 6, W * 0.018f, {1, 1, 1, 1}, 0.35f);
        }
        if (style == "waves") {
            for (int i = 0; i < 6; ++i) {
                float baseY = H * (0.2f + 0.14f * i);
                Hill(b, baseY, RandomWaves(b.rng, H * 0.035f, b.w), Solid(b.Accent(static_cast<size_t>(i))), 1);
            }
        }
        // Candy gets fewer discs, so its stripes and dots remain visible.
        if (style == "bokeh" || style == "candy") Bokeh(b, style == "bokeh" ? 36 : 14, W * 0.03f, W * 0.12f, 0.55f);
        if (style != "waves") Sparkles(b, 24, H, 11, {1, 1, 1, 1});
    } else {
        throw std::runtime_error("unknown background style \"" + style + "\"");
    }
}

void Scatter(GlyphSource& glyphs, Image& img, const nlohmann::json& list, Rng& rng)
{
    // Emoji float down the side edges, between the menu's corner buttons (the top third) and
    // the loading bar (the bottom quarter), clear of the middle column where the logo and the
    // start and shop buttons stand.
    int n = static_cast<int>(list.size());
    float W = static_cast<float>(img.Width()), H = static_cast<float>(img.Height());
    for (int i = 0; i < n; ++i) {
        int size = static_cast<int>(W * rng.Uniform(0.10f, 0.13f));
        Image em = EmojiWithShadow(glyphs, ParseCodePoint(list.at(i).get<std::string>()), size);
        bool left = i % 2 == 0;
        // Even entries go left, odd ones right. The right-hand limit of 87% plus the largest size
        // of 13% comes to the full width.
        float x = left ? rng.Uniform(0.0f, W * 0.06f) : rng.Uniform(W * 0.82f, W * 0.87f);
        // The integer divisions put two emoji in each row. With n = 5 there are 3 rows, and i = 4
        // is in row 2, between 61 and 66% of the height. The jitter stays under half a row, so
        // rows keep their order and end above 74%.
        float y = H * (0.34f + 0.40f * (i / 2 + rng.Uniform(0, 0.4f)) / ((n + 1) / 2));
        Draw(img, em, std::round(x), std::round(y), 0.92f);
    }
}

}  // namespace

void AddBackgroundJobs(const Recipes& r, std::vector<Job>& jobs)
{
    const auto& sz = r.backgrounds.at("size");
    const auto& pv = r.backgrounds.at("previewSize");
    int w = sz.at(0), h = sz.at(1), pw = pv.at(0), ph = pv.at(1);
    for (const auto& e : r.backgrounds.at("items")) {
        // The job runs later and holds e by reference, so the Recipes object must stay alive and
        // unchanged until all jobs are done. The sizes are copied.
        jobs.push_back([=, &e](GlyphSource& glyphs, Sink& sink) {
            Image img(w, h);
            Bg b{e, img, Rng(e.at("seed").get<uint64_t>()), w, h};
            Render(b);
            // Goes on with the generator as Render left it, and comes before the preview is cut,
            // so the preview shows the emoji too.
            if (e.contains("scatter")) Scatter(glyphs, img, e.at("scatter"), b.rng);
            std::string name = e.at("name");
            if (e.contains("preview")) {
                Picture pre;
                pre.packs = {"menu"};
                pre.name = e.at("preview");
                pre.file = "ui/" + e.at("previewFile").get<std::string>();
                pre.group = "previews";
                pre.note = "preview of background " + name + " (" + e.at("style").get<std::string>() + ")";
                // Centre crop to the preview's shape, then scale: previews are less tall than screens.
                int cropH = std::min(h, static_cast<int>(std::lround(static_cast<double>(w) * ph / pw)));
                Image crop(w, cropH);
                Draw(crop, img, 0, -static_cast<float>((h - cropH) / 2));
                pre.image = Resize(crop, pw, ph);
                ClipTo(pre.image, RoundBox({0, 0, static_cast<float>(pw), static_cast<float>(ph)}, pw * 0.09f));
                pre.mode = PngMode::Indexed;
                sink.Add(std::move(pre));
            }
            Picture pic;
            pic.packs = e.value("packs", std::vector<std::string>{"gameback"});
            if (e.contains("file")) pic.file = e.at("file");
            pic.name = name;
            pic.group = "backgrounds";
            pic.note = e.value("note", e.at("style").get<std::string>() + " background");
            pic.mode = PngMode::Indexed;
            // Further copies under other file names (the start-up package shows the menu background too).
            for (const auto& c : e.value("copies", nlohmann::json::array())) {
                // pic has no image yet at this point, so only its labels are copied, and each copy
                // is given its own image.
                Picture copy = pic;
                copy.image = img;
                copy.packs = {c.at("pack").get<std::string>()};
                copy.file = c.at("file");
                sink.Add(std::move(copy));
            }
            // The move empties img, so it has to come after the preview and the copies, which
            // still read it.
            pic.image = std::move(img);
            sink.Add(std::move(pic));
        });
    }
}

}  // namespace artgen
