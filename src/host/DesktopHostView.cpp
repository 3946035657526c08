/*
 * Paints the desktop host's overlays from its public state, without changing that state.
 * AttachHostView adds a renderer layer whose callback runs DrawHostView, which chooses the
 * painters for what is visible and gives them the map and size of the output. A full-screen advert
 * shuts out the other two overlays, while the banner and a native advert may show together.
 * Nothing is kept here between frames: the movement in the advert screen is computed afresh from
 * its elapsed time.
 */
#include "host/DesktopHostView.h"

#include <cmath>
#include <string>

#include "engine/render/Renderer.h"
#include "host/DesktopHost.h"

namespace host {

namespace {
using engine::Color;
using engine::Rect;
using engine::TextAlign;
using engine::TextStyle;
using engine::TextVAlign;

// A few made-up products the simulated network advertises, one per kind.
struct Creative {
    const char* title;
    const char* line;
    const char* button;
    // Start of the backdrop gradient, reused for the outer disc of the card's icon.
    Color top;
    // End of the backdrop gradient, reused for the icon's inner disc.
    Color bottom;
};
constexpr Creative kInterstitial{"Bubble Harbour", "Pop, sail and collect pearls!", "PLAY FREE",
                                 Color::FromHex(0x1E88E5), Color::FromHex(0x0D47A1)};
constexpr Creative kRewarded{"Castle Cook-Off", "Build your kitchen kingdom", "INSTALL",
                             Color::FromHex(0xFF7043), Color::FromHex(0xBF360C)};

// Vertical alignment is fixed to the middle, so callers place a line by the box they pass, not by
// a baseline.
TextStyle Text(float size, Color c, TextAlign a = TextAlign::Center, bool bold = false)
{
    TextStyle t;
    t.size = size;
    t.color = c;
    t.align = a;
    t.vAlign = TextVAlign::Middle;
    t.bold = bold;
    return t;
}

// Approximates a gradient with 48 flat strips. Each takes the colour at its own middle, so t runs
// from 0.5/48 (about 0.01) to 47.5/48 (about 0.99) and the two end colours are approached, not
// reached.
void VerticalGradient(engine::Renderer& r, const Rect& area, const engine::Affine2D& m, Color top, Color bottom)
{
    const int bands = 48;
    for (int i = 0; i < bands; ++i) {
        float t = (i + 0.5f) / bands;
        Color c{engine::Lerp(top.r, bottom.r, t), engine::Lerp(top.g, bottom.g, t), engine::Lerp(top.b, bottom.b, t),
                1.0f};
        float y0 = area.y + area.h * i / bands;
        // The extra unit of height makes each strip overlap the next, which hides seams when strip
        // edges fall between pixels. The last strip reaches one unit below the area.
        r.FillRect({area.x, y0, area.w, area.h / bands + 1.0f}, m, c);
    }
}

void DrawScreen(const DesktopHost& host, engine::Renderer& r, const engine::Affine2D& m, engine::Vec2 size)
{
    const AdScreenState& s = host.Screen();
    // Any kind other than Rewarded gets the interstitial creative, so a new AdKind would need its
    // own choice here.
    const Creative& cr = s.kind == AdKind::Rewarded ? kRewarded : kInterstitial;
    // Sizes follow the width alone: a window 540 pixels wide gives u = 0.5, so the card's 48-unit
    // corners become 24 pixels. The card's top and height are fractions of the window height
    // instead.
    const float u = size.x / 1080.0f;  // one design unit in pixels
    VerticalGradient(r, {0, 0, size.x, size.y}, m, cr.top, cr.bottom);

    // Soft circles behind the card.
    const float phase = static_cast<float>(s.elapsed);
    for (int i = 0; i < 5; ++i) {
        float x = size.x * (0.15f + 0.18f * i);
        // Adding i to the angle puts the circles out of step, so they bob one after another rather
        // than together.
        float y = size.y * (0.18f + 0.05f * std::sin(phase * 1.3f + i));
        r.FillCircle({x, y}, (60.0f + 25.0f * i) * u, m, {1, 1, 1, 0.08f});
    }

    // The product card.
    Rect card{90 * u, size.y * 0.28f, size.x - 180 * u, size.y * 0.44f};
    r.FillRoundedRect({card.x + 8 * u, card.y + 14 * u, card.w, card.h}, 48 * u, m, {0, 0, 0, 0.25f});
    r.FillRoundedRect(card, 48 * u, m, Color::White());
    engine::Vec2 icon{card.x + card.w / 2, card.y + 190 * u};
    r.FillCircle(icon, 130 * u, m, cr.top);
    r.FillCircle(icon, 90 * u, m, {1, 1, 1, 0.9f});
    r.FillCircle(icon, 55 * u, m, cr.bottom);
    r.DrawText(cr.title, Text(78 * u, Color::FromHex(0x263238), TextAlign::Center, true),
               {card.x, card.y + 350 * u, card.w, 100 * u}, m);
    r.DrawText(cr.line, Text(44 * u, Color::FromHex(0x546E7A)), {card.x, card.y + 450 * u, card.w, 70 * u}, m);
    r.DrawText("★★★★★  4.8", Text(40 * u, Color::FromHex(0xFFA000)), {card.x, card.y + 520 * u, card.w, 60 * u}, m);
    // The side margins of 0.18 and the width of 0.64 add up to the whole card width, which keeps
    // the button centred.
    Rect button{card.x + card.w * 0.18f, card.y + card.h - 170 * u, card.w * 0.64f, 120 * u};
    float pulse = 1.0f + 0.03f * std::sin(phase * 5.0f);
    // Moving the corner by half the growth keeps the centre still. At u = 1 and a 1080 pixel width
    // the button is 576 wide; a pulse of 1.03 widens it by 17.28 and shifts it left by 8.64.
    Rect pulsed{button.x - button.w * (pulse - 1) / 2, button.y - button.h * (pulse - 1) / 2, button.w * pulse,
                button.h * pulse};
    r.FillRoundedRect(pulsed, 60 * u, m, Color::FromHex(0x43A047));
    r.DrawText(cr.button, Text(56 * u, Color::White(), TextAlign::Center, true), pulsed, m);

    // The "Ad" badge and the countdown.
    r.FillRoundedRect({40 * u, 50 * u, 110 * u, 64 * u}, 14 * u, m, {0, 0, 0, 0.45f});
    r.DrawText("Ad", Text(40 * u, Color::White(), TextAlign::Center, true), {40 * u, 50 * u, 110 * u, 64 * u}, m);
    std::string countdown;
    // Rounding up keeps the last second at 1 instead of 0. A rewarded advert counts to its end, an
    // interstitial to its close button: with closeAfter 3 and 1.2 s elapsed it says "Skip in 2 s".
    // The rewarded text follows finished, not the close button, so with the default times the
    // button appears at 5 s while the text still says 10 s.
    if (s.kind == AdKind::Rewarded)
        countdown = s.finished ? "Reward granted" : "Reward in " + std::to_string(static_cast<int>(std::ceil(s.SecondsLeft()))) + " s";
    else
        countdown = s.CloseVisible() ? "" : "Skip in " + std::to_string(static_cast<int>(std::ceil(s.closeAfter - s.elapsed))) + " s";
    // An interstitial's text is empty once it can be closed, and its dark pill then goes too.
    if (!countdown.empty()) {
        r.FillRoundedRect({170 * u, 50 * u, 420 * u, 64 * u}, 32 * u, m, {0, 0, 0, 0.45f});
        r.DrawText(countdown, Text(38 * u, Color::White()), {170 * u, 50 * u, 420 * u, 64 * u}, m);
    }

    // Progress of the video along the bottom.
    if (s.duration > 0) {
        // The test on duration above prevents a division by zero. The fraction is not clamped
        // here, so the bar relies on elapsed staying within the duration.
        float f = static_cast<float>(s.elapsed / s.duration);
        r.FillRect({0, size.y - 16 * u, size.x, 16 * u}, m, {0, 0, 0, 0.35f});
        r.FillRect({0, size.y - 16 * u, size.x * f, 16 * u}, m, Color::FromHex(0xFFD54F));
    }

    if (s.CloseVisible()) {
        // The rectangle comes from the host instead of being laid out here, so the drawn button
        // follows any change made to it there. The circle uses the width alone and therefore
        // expects a square.
        Rect c = host.CloseButtonRect();
        engine::Vec2 centre{c.x + c.w / 2, c.y + c.h / 2};
        r.FillCircle(centre, c.w / 2, m, {0, 0, 0, 0.55f});
        float k = c.w * 0.22f;
        r.DrawLine({centre.x - k, centre.y - k}, {centre.x + k, centre.y + k}, 8 * u, m, Color::White());
        r.DrawLine({centre.x - k, centre.y + k}, {centre.x + k, centre.y - k}, 8 * u, m, Color::White());
    }
}

void DrawBanner(engine::Renderer& r, const engine::Affine2D& m, engine::Vec2 size)
{
    const float u = size.x / 1080.0f;
    Rect strip{0, size.y - 150 * u, size.x, 150 * u};
    r.FillRect(strip, m, Color::FromHex(0xFAFAFA));
    r.FillRect({0, strip.y, size.x, 3 * u}, m, Color::FromHex(0xCFD8DC));
    r.FillRoundedRect({24 * u, strip.y + 25 * u, 100 * u, 100 * u}, 22 * u, m, Color::FromHex(0x7E57C2));
    // The text box ends 270 units from the right edge, 20 units before the button begins.
    r.DrawText("Garden Blast — match & win!", Text(36 * u, Color::FromHex(0x37474F), TextAlign::Left),
               {150 * u, strip.y, size.x - 420 * u, strip.h}, m);
    Rect b{size.x - 250 * u, strip.y + 35 * u, 220 * u, 80 * u};
    r.FillRoundedRect(b, 40 * u, m, Color::FromHex(0x1E88E5));
    r.DrawText("OPEN", Text(38 * u, Color::White(), TextAlign::Center, true), b, m);
    r.DrawText("Ad", Text(24 * u, Color::FromHex(0x90A4AE), TextAlign::Left), {4 * u, strip.y + 2 * u, 60 * u, 30 * u},
               m);
}

void DrawNative(engine::Renderer& r, const engine::Affine2D& m, const Rect& at, engine::Vec2 size)
{
    // A native advert can count as visible while its rectangle has no area; nothing is drawn then.
    if (at.w <= 0 || at.h <= 0)
        return;
    const float u = size.x / 1080.0f;
    r.FillRoundedRect(at, 24 * u, m, Color::FromHex(0xFFFFFF));
    // The icon is a square as tall as the advert less 16 units on each side. The text starts one
    // advert height from the left, 16 units past the icon, so the layout must be wider than it is
    // tall to leave room for it.
    r.FillRoundedRect({at.x + 16 * u, at.y + 16 * u, at.h - 32 * u, at.h - 32 * u}, 18 * u, m, Color::FromHex(0x26A69A));
    r.DrawText("Sponsored · Word Orchard", Text(34 * u, Color::FromHex(0x37474F), TextAlign::Left),
               {at.x + at.h, at.y, at.w - at.h - 16 * u, at.h}, m);
}
}  // namespace

void DrawHostView(const DesktopHost& host, engine::Renderer& r)
{
    const bool screen = host.Screen().kind != AdKind::None;
    if (!screen && !host.BannerVisible() && !host.NativeVisible())
        return;
    // Drawn in output pixels, the space touches and the close button live in.
    const engine::Affine2D m = r.ViewTransform().Inverse();
    const engine::Vec2 size = r.OutputSize();
    // The host may still report the banner or native advert as visible during a full-screen
    // advert, hence the extra test on both. The native advert is drawn second and covers the
    // banner where they overlap.
    if (host.BannerVisible() && !screen)
        DrawBanner(r, m, size);
    if (host.NativeVisible() && !screen)
        DrawNative(r, m, host.NativeRect(), size);
    if (screen)
        DrawScreen(host, r, m, size);
}

void AttachHostView(DesktopHost& host, engine::Renderer& renderer)
{
    engine::Handle<DesktopHost> handle(&host);
    // The layer captures a handle, not the reference, and asks it again at each draw, so a null
    // answer skips the drawing. The large order number places the layer above those with lower
    // ones. Each call adds a layer without looking for an earlier one.
    renderer.AddLayer(1 << 30, [handle](engine::Renderer& r) {
        if (const DesktopHost* h = handle.Get())
            DrawHostView(*h, r);
    });
}

}  // namespace host
