/*
 * Translates the toolkit's shapes, images and texts into calls on the engine renderer. Attach
 * installs a text measurer and a render layer; when the layer runs, the root draws itself through
 * a short-lived UIRenderer, with a transform from root units to the renderer's view. Textures sit
 * in one static cache shared by all instances. DrawAhead runs the same object drawing against a
 * recorder, then makes the noted pictures and texts one at a time, so both paths must build their
 * text styles with the same helpers.
 */
#include "uikit/UIRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/resources/ResourceStore.h"
#include "engine/text/Fonts.h"
#include "uikit/GObject.h"
#include "uikit/GRoot.h"

namespace uikit {

namespace {
std::map<std::string, engine::TextureRef>& Cache()
{
    static std::map<std::string, engine::TextureRef> cache;
    return cache;
}

engine::Affine2D E(const Affine& m)
{
    return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}

// Grey is a weighted brightness, not a plain average: pure red becomes 0.3 on all three channels.
// Alpha multiplies the colour's own, so 0.5 on 0.5 gives 0.25.
engine::Color Look(engine::Color c, float alpha, bool grayed)
{
    if (grayed) {
        float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
        c.r = c.g = c.b = l;
    }
    c.a *= alpha;
    return c;
}

// A closed outline fanned from the centre (star, heart, ...), in local space.
void FanPolygon(engine::Renderer& r, const Affine& m, const std::vector<engine::Vec2>& pts, engine::Vec2 centre,
                engine::Color col)
{
    r.FillPolygon(pts, centre, E(m), col);
}

// Points run in order around the centre, ready for a fan. An empty result tells DrawShape there is
// nothing to draw.
std::vector<engine::Vec2> ShapePoints(ShapeType t, engine::Rect b)
{
    std::vector<engine::Vec2> p;
    const float cx = b.x + b.w / 2, cy = b.y + b.h / 2, rx = b.w / 2, ry = b.h / 2;
    const float pi = std::numbers::pi_v<float>;
    switch (t) {
    case ShapeType::Star:
        for (int i = 0; i < 10; ++i) {
            // Starts at the top and steps 36 degrees, alternating tips at full radius with notches
            // at 0.45. The lowest tips reach only about 0.81 ry below the centre, so the 0.06 ry
            // shift evens out the space above and below.
            float a = -pi / 2 + pi * i / 5;
            float k = i % 2 == 0 ? 1.0f : 0.45f;
            p.push_back({cx + rx * k * std::cos(a), cy + ry * k * std::sin(a) + ry * 0.06f});
        }
        break;
    case ShapeType::Diamond:
        p = {{cx, b.y}, {cx + rx / 2, b.y + ry / 2}, {b.x + b.w, cy}, {cx + rx / 2, cy + ry / 2},
             {cx, b.y + b.h}, {cx - rx / 2, cy + ry / 2}, {b.x, cy}, {cx - rx / 2, b.y + ry / 2}};
        break;
    case ShapeType::Heart:
        for (int i = 0; i < 48; ++i) {
            float a = 2 * pi * i / 48;
            // The curve spans -16 to 16 in x and -17 to about 12 in y. Adding 2 centres y at about
            // -15 to 14, and dividing by 17 keeps it inside the box. y is subtracted because it
            // grows downwards on screen.
            float x = 16 * std::pow(std::sin(a), 3.0f);
            float y = 13 * std::cos(a) - 5 * std::cos(2 * a) - 2 * std::cos(3 * a) - std::cos(4 * a);
            p.push_back({cx + rx * x / 17, cy - ry * (y + 2) / 17});
        }
        break;
    case ShapeType::Bolt:
        p = {{b.x + b.w * 0.62f, b.y}, {b.x + b.w * 0.12f, b.y + b.h * 0.56f}, {b.x + b.w * 0.46f, b.y + b.h * 0.56f},
             {b.x + b.w * 0.36f, b.y + b.h}, {b.x + b.w * 0.88f, b.y + b.h * 0.42f}, {b.x + b.w * 0.54f, b.y + b.h * 0.42f}};
        break;
    default: break;
    }
    return p;
}

std::vector<engine::Vec2> Inset(const std::vector<engine::Vec2>& pts, engine::Vec2 c, float kx, float ky)
{
    std::vector<engine::Vec2> out;
    out.reserve(pts.size());
    for (auto& q : pts)
        out.push_back({c.x + (q.x - c.x) * kx, c.y + (q.y - c.y) * ky});
    return out;
}
}  // namespace

void UIRenderer::ClearPictureCache()
{
    // Needed when pictures change or appear later, since remembered hits and misses are otherwise
    // returned unchanged.
    Cache().clear();
}

engine::TextureRef UIRenderer::Picture(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto it = Cache().find(name);
    if (it != Cache().end())
        return it->second;
    engine::TextureRef t;
    // A picture source, when set, answers for every name, and the resource store isn't tried even
    // if it returns null. Without one, "res:UIPackage/a" is read from "UIPackage/a.png" and names
    // without the prefix give null.
    if (pictureSource)
        t = pictureSource(name);
    else if (name.rfind("res:", 0) == 0 && engine::ResourceStore::Contains(name.substr(4) + ".png"))
        t = engine::ResourceStore::Load<engine::Texture>(name.substr(4) + ".png");
    Cache()[name] = t;  // misses are remembered too: no lookup every frame
    return t;
}

engine::TextureRef UIRenderer::GrayPicture(const std::string& name)
{
    if (name.empty())
        return nullptr;
    // Grey copies share the cache under a key no picture name has (names hold no tab).
    const std::string key = "\tgray:" + name;
    auto it = Cache().find(key);
    if (it != Cache().end())
        return it->second;
    engine::TextureRef t;
    if (grayPictureSource) {
        t = grayPictureSource(name);
    } else if (name.rfind("res:", 0) == 0 && engine::ResourceStore::Contains(name.substr(4) + ".png")) {
        if (auto g = engine::ResourceStore::Load<engine::GrayTexture>(name.substr(4) + ".png"))
            t = g->texture;
    }
    Cache()[key] = t;
    return t;
}

void UIRenderer::DrawShape(const Affine& m, engine::Rect b, const ShapeStyle& s, float alpha, bool grayed)
{
    const engine::Affine2D em = E(m);
    const engine::Color fill = Look(s.fill, alpha, grayed);
    const engine::Color line = Look(s.line, alpha, grayed);
    const bool hasLine = s.lineSize > 0 && line.a > 0.001f;
    const float ls = hasLine ? s.lineSize : 0;
    switch (s.shape) {
    case ShapeType::None: return;
    case ShapeType::Rect: {
        // A line thicker than half the box leaves no fill: 10 wide with a line of 6 gives -2,
        // which is skipped here. The radius is held to half the shorter side, and 0.5 or less
        // counts as square.
        auto draw = [&](engine::Rect r, float radius, engine::Color c) {
            if (c.a <= 0.001f || r.w <= 0 || r.h <= 0)
                return;
            if (radius > 0.5f)
                renderer.FillRoundedRect(r, std::min(radius, std::min(r.w, r.h) / 2), em, c);
            else
                renderer.FillRect(r, em, c);
        };
        if (hasLine) {
            if (fill.a > 0.001f) {
                draw(b, s.radius, line);
                draw({b.x + ls, b.y + ls, b.w - 2 * ls, b.h - 2 * ls}, std::max(0.0f, s.radius - ls), fill);
            } else {
                // An outline alone: four bands (corners squared off a little).
                draw({b.x, b.y, b.w, ls}, 0, line);
                draw({b.x, b.y + b.h - ls, b.w, ls}, 0, line);
                // The side bands leave out the corners already covered, so a translucent line
                // isn't blended twice there.
                draw({b.x, b.y + ls, ls, b.h - 2 * ls}, 0, line);
                draw({b.x + b.w - ls, b.y + ls, ls, b.h - 2 * ls}, 0, line);
            }
        } else {
            draw(b, s.radius, fill);
        }
        return;
    }
    case ShapeType::Pause: {
        float bw = b.w * 0.22f, bh = b.h * 0.5f;
        renderer.FillRoundedRect({b.x + b.w * 0.28f, b.y + b.h * 0.25f, bw, bh}, bw * 0.3f, em, fill);
        renderer.FillRoundedRect({b.x + b.w * 0.50f, b.y + b.h * 0.25f, bw, bh}, bw * 0.3f, em, fill);
        return;
    }
    case ShapeType::Plus: {
        // Both arms take their thickness from the width. As in the cross and the check, the line
        // settings have no effect.
        float t = b.w * 0.2f;
        renderer.FillRoundedRect({b.x + (b.w - t) / 2, b.y + b.h * 0.15f, t, b.h * 0.7f}, t * 0.3f, em, fill);
        renderer.FillRoundedRect({b.x + b.w * 0.15f, b.y + (b.h - t) / 2, b.w * 0.7f, t}, t * 0.3f, em, fill);
        return;
    }
    case ShapeType::Cross: {
        float t = b.w * 0.16f;
        renderer.DrawLine({b.x + b.w * 0.25f, b.y + b.h * 0.25f}, {b.x + b.w * 0.75f, b.y + b.h * 0.75f}, t, em, fill);
        renderer.DrawLine({b.x + b.w * 0.75f, b.y + b.h * 0.25f}, {b.x + b.w * 0.25f, b.y + b.h * 0.75f}, t, em, fill);
        return;
    }
    case ShapeType::Check: {
        float t = b.w * 0.16f;
        renderer.DrawLine({b.x + b.w * 0.18f, b.y + b.h * 0.52f}, {b.x + b.w * 0.42f, b.y + b.h * 0.76f}, t, em, fill);
        renderer.DrawLine({b.x + b.w * 0.42f, b.y + b.h * 0.76f}, {b.x + b.w * 0.84f, b.y + b.h * 0.26f}, t, em, fill);
        return;
    }
    case ShapeType::Ellipse: {
        // A ring when outlined: the line's colour, the fill inset by the line's width over it.
        if (hasLine)
            renderer.FillEllipse(b, em, line);
        const engine::Rect inner{b.x + ls, b.y + ls, b.w - 2 * ls, b.h - 2 * ls};
        if (fill.a > 0.001f && inner.w > 0 && inner.h > 0)
            renderer.FillEllipse(inner, em, fill);
        return;
    }
    default: break;
    }
    auto pts = ShapePoints(s.shape, b);
    if (pts.empty())
        return;
    engine::Vec2 c{b.x + b.w / 2, b.y + b.h / 2};
    if (hasLine) {
        FanPolygon(renderer, m, pts, c, line);
        // A width of 100 with a line of 5 gives 0.9. The tests avoid dividing by zero, and the
        // clamp stops a thick line from turning the outline inside out.
        float kx = b.w > 0 ? std::max(0.0f, (b.w - 2 * ls) / b.w) : 0;
        float ky = b.h > 0 ? std::max(0.0f, (b.h - 2 * ls) / b.h) : 0;
        if (fill.a > 0.001f)
            FanPolygon(renderer, m, Inset(pts, c, kx, ky), c, fill);
    } else if (fill.a > 0.001f) {
        FanPolygon(renderer, m, pts, c, fill);
    }
}

void UIRenderer::DrawImage(const Affine& m, engine::Rect local, const ImageStyle& s, float alpha, bool grayed)
{
    if (local.w <= 0 || local.h <= 0)
        return;
    engine::TextureRef tex = Picture(s.picture);
    // A grey tint alone can't take the colours out of a picture, so a grey copy replaces it.
    // Without one the coloured picture stays.
    if (tex && grayed)
        if (engine::TextureRef gray = GrayPicture(s.picture))
            tex = std::move(gray);
    const bool filled = s.fillMethod != FillMethod::None && s.fillAmount < 1;
    if (filled && s.fillAmount <= 0)
        return;
    if (tex) {
        engine::ImageDraw how;
        how.tint = Look(s.tint, alpha, grayed);
        how.flipX = s.flipX;
        how.flipY = s.flipY;
        how.sliceLeft = s.sliceL;
        how.sliceTop = s.sliceT;
        how.sliceRight = s.sliceR;
        how.sliceBottom = s.sliceB;
        if (filled) {
            how.fill.amount = s.fillAmount;
            how.fill.origin = s.fillOrigin;
            how.fill.method = s.fillMethod == FillMethod::Horizontal ? engine::FillMethod::Horizontal
                              : s.fillMethod == FillMethod::Vertical ? engine::FillMethod::Vertical
                                                                     : engine::FillMethod::Radial360;
        }
        renderer.DrawImage(*tex, local, E(m), how);
        return;
    }
    // The stand-in shape, tinted; a fill clips it.
    ShapeStyle st = s.fallback;
    // Alpha and grey are left to DrawShape, which applies them through Look; doing it here too
    // would count alpha twice.
    st.fill = {st.fill.r * s.tint.r, st.fill.g * s.tint.g, st.fill.b * s.tint.b, st.fill.a * s.tint.a};
    if (filled && s.fillMethod != FillMethod::Radial) {
        engine::Rect clip = local;
        if (s.fillMethod == FillMethod::Horizontal) {
            // At 0.25 a 200 wide image gets a clip 50 wide, starting at its left edge or, with
            // origin 1, 150 further right. The shape keeps its full size, so it is uncovered
            // rather than squeezed.
            clip.w = local.w * s.fillAmount;
            if (s.fillOrigin == 1)
                clip.x = local.x + local.w - clip.w;
        } else {
            clip.h = local.h * s.fillAmount;
            if (s.fillOrigin == 1)
                clip.y = local.y + local.h - clip.h;
        }
        PushClip(m, clip);
        DrawShape(m, local, st, alpha, grayed);
        PopClip();
        return;
    }
    DrawShape(m, local, st, alpha, grayed);
    if (s.glyph != ShapeType::None) {
        ShapeStyle g;
        g.shape = s.glyph;
        g.fill = s.glyphColor;
        const float k = 0.62f;
        DrawShape(m, {local.x + local.w * (1 - k) / 2, local.y + local.h * (1 - k) / 2, local.w * k, local.h * k}, g, alpha, grayed);
    }
}

// Drawing, measuring and preparing ahead all convert styles here, so that measured sizes agree
// with what is drawn. A wrap of 0 means no wrapping.
engine::TextStyle ToEngine(const TextStyle& s, float alpha, bool grayed, float wrap)
{
    engine::TextStyle e;
    e.font = engine::Fonts::Has(s.font) ? s.font : "FONT";
    e.size = s.size;
    e.color = Look(s.color, alpha, grayed);
    e.bold = s.bold;
    if (s.strokeSize > 0 && s.stroke.a > 0) {
        e.outline = s.strokeSize;
        e.outlineColor = Look(s.stroke, alpha, grayed);
    }
    // The casts go by number, so the toolkit's and the engine's alignment enums must keep matching
    // values.
    e.align = static_cast<engine::TextAlign>(static_cast<int>(s.align));
    e.vAlign = static_cast<engine::TextVAlign>(static_cast<int>(s.valign));
    e.lineSpacing = s.leading;
    e.wrapWidth = s.singleLine ? 0 : wrap;
    return e;
}

namespace {
// The engine styles a text is drawn in: its own, and its shadow's (drawn first, 3 and 4 units
// lower right) when it has a shadow colour.
struct TextLooks {
    engine::TextStyle own;
    std::optional<engine::TextStyle> shadow;
};
TextLooks LooksOf(const TextStyle& s, float alpha, bool grayed, float wrap)
{
    TextLooks looks{ToEngine(s, alpha, grayed, wrap), std::nullopt};
    if (s.shadow.a > 0) {
        // Copying the whole style keeps size, alignment and wrapping equal, so the shadow's lines
        // break where the text's do.
        looks.shadow = looks.own;
        looks.shadow->color = Look(s.shadow, alpha, grayed);
        looks.shadow->outline = 0;
    }
    return looks;
}
}  // namespace

void UIRenderer::DrawText(const Affine& m, engine::Rect box, const std::string& text, const TextStyle& s, float alpha,
                          bool grayed)
{
    if (text.empty())
        return;
    const TextLooks looks = LooksOf(s, alpha, grayed, box.w);
    if (looks.shadow)
        renderer.DrawText(text, *looks.shadow, {box.x + 3, box.y + 4, box.w, box.h}, E(m));
    renderer.DrawText(text, looks.own, box, E(m));
}

void UIRenderer::DrawRichText(const Affine& m, engine::Rect box, const std::vector<TextRun>& runs, const TextStyle& base,
                              float alpha, bool grayed)
{
    // One line of runs, aligned as a whole (rich texts here are short notes).
    float total = 0;
    std::vector<float> widths;
    for (auto& r : runs) {
        float wdt = renderer.MeasureText(r.text, ToEngine(r.style, alpha, grayed, 0)).size.x;
        widths.push_back(wdt);
        total += wdt;
    }
    // Runs 120 wide in all, in a box 200 wide, start at offset 0 for left, 40 for centre and 80
    // for right.
    float x = base.align == HAlign::Center ? box.x + (box.w - total) / 2 : base.align == HAlign::Right ? box.x + box.w - total : box.x;
    for (size_t i = 0; i < runs.size(); ++i) {
        engine::TextStyle e = ToEngine(runs[i].style, alpha, grayed, 0);
        // x already includes the alignment; aligning again inside each run's box would shift the
        // runs apart.
        e.align = engine::TextAlign::Left;
        renderer.DrawText(runs[i].text, e, {x, box.y, widths[i] + 2, box.h}, E(m));
        x += widths[i];
    }
}

void UIRenderer::PushClip(const Affine& m, engine::Rect local)
{
    renderer.PushClip(local, E(m));
}

void UIRenderer::PopClip()
{
    renderer.PopClip();
}

namespace {
// Root units → the renderer's view space: the root's own scale, the renderer's view map undone,
// so the UI lines up with the touch mapping whatever view the renderer uses.
Affine RootToView(const engine::Renderer& r)
{
    // Once the renderer applies its view map, the map and its inverse cancel, leaving the scale:
    // with a factor of 2, root point (10, 20) lands on (20, 40).
    const float s = GRoot::Instance().contentScaleFactor();
    const engine::Affine2D m = r.ViewTransform().Inverse() * engine::Affine2D::Scale({s, s});
    return Affine{m.a, m.b, m.c, m.d, m.tx, m.ty};
}

// A draw that notes what UIRenderer would have to make for it, in the same styles and places.
class Noting final : public Renderer2D {
public:
    explicit Noting(std::vector<DrawAhead::Piece>& pieces, bool texts) : pieces(pieces), texts(texts) {}
    void DrawShape(const Affine&, engine::Rect, const ShapeStyle&, float, bool) override {}
    void DrawImage(const Affine&, engine::Rect, const ImageStyle& s, float, bool grayed) override
    {
        if (s.picture.empty() || std::any_of(pieces.begin(), pieces.end(), [&](const DrawAhead::Piece& p) {
                return p.picture == s.picture && p.grayed == grayed;
            }))
            return;
        pieces.push_back({s.picture, grayed, {}, {}, {}});
    }
    void DrawText(const Affine& m, engine::Rect box, const std::string& text, const TextStyle& s, float alpha,
                  bool grayed) override
    {
        if (!texts || text.empty())
            return;
        const TextLooks looks = LooksOf(s, alpha, grayed, box.w);
        if (looks.shadow)
            pieces.push_back({{}, false, text, *looks.shadow, E(m)});
        pieces.push_back({{}, false, text, looks.own, E(m)});
    }
    void DrawRichText(const Affine& m, engine::Rect, const std::vector<TextRun>& runs, const TextStyle&, float alpha,
                      bool grayed) override
    {
        if (!texts)
            return;
        for (const auto& run : runs) {
            // No wrapping and left alignment repeat what DrawRichText does. Change both together,
            // or the prepared text won't match the drawn one.
            engine::TextStyle e = ToEngine(run.style, alpha, grayed, 0);
            e.align = engine::TextAlign::Left;
            pieces.push_back({{}, false, run.text, e, E(m)});
        }
    }
    void PushClip(const Affine&, engine::Rect) override {}
    void PopClip() override {}

private:
    std::vector<DrawAhead::Piece>& pieces;
    bool texts;
};
}  // namespace

DrawAhead::DrawAhead(const GObject& object, engine::Renderer* renderer) : renderer(renderer)
{
    // Recording happens once, here, so later changes to the object aren't picked up. It is drawn
    // at full alpha and not greyed as a whole. Without a renderer no text can be prepared, so just
    // pictures are noted.
    Noting noting(pieces, renderer != nullptr);
    object.Draw(noting, renderer ? RootToView(*renderer) : Affine{}, 1, false);
}

bool DrawAhead::MakeNext()
{
    // Doing one piece per call lets the caller spread the work over frames; false means nothing
    // was left. A picture that can't be found still counts as done, and the miss is remembered in
    // the cache.
    if (next >= pieces.size())
        return false;
    const Piece& p = pieces[next++];
    if (!p.picture.empty()) {
        // As DrawImage looks them up: the grey copy only for a picture there is.
        if (UIRenderer::Picture(p.picture) && p.grayed)
            UIRenderer::GrayPicture(p.picture);
    } else if (renderer)
        renderer->PrepareText(p.text, p.style, p.m);
    return true;
}

int UIRenderer::Attach(engine::Renderer& r, int order)
{
    // Layout measures with the same style conversion as drawing. Alpha and grey affect colours
    // alone, so fixed values do; a width limit of zero or less turns wrapping off.
    SetTextMeasurer([](const std::string& text, const TextStyle& style, float maxWidth) {
        auto m = engine::MeasureText(text, ToEngine(style, 1, false, maxWidth > 0 ? maxWidth : 0));
        return TextMetrics{m.size.x, m.size.y};
    });
    // The root is looked up on each draw, so Attach may come before it exists.
    return r.AddLayer(order, [](engine::Renderer& rr) {
        if (!GRoot::HasInstance())
            return;
        UIRenderer ui(rr);
        GRoot::Instance().Render(ui, RootToView(rr));
    });
}

}  // namespace uikit
