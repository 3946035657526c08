// What the toolkit needs from a renderer: shapes, pictures and text drawn in an object's
// local space under an affine map to the root's design space. The stage hands the tree to
// one Renderer2D per frame; the engine back end maps design units to window pixels.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace uikit {

// Maps a local point p to (a·x + c·y + tx, b·x + d·y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    engine::Vec2 Apply(engine::Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const  // this after o
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float ScaleX() const;
    float ScaleY() const;
    float RotationDegrees() const;
};

enum class FillMethod : int { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };
enum class ShapeType : int { Rect = 0, Ellipse = 1, Star = 2, Diamond = 3, Heart = 4, Bolt = 5, None = 6, Pause = 7,
                             Plus = 8, Cross = 9, Check = 10 };
enum class HAlign : int { Left = 0, Center = 1, Right = 2 };
enum class VAlign : int { Top = 0, Middle = 1, Bottom = 2 };

struct ShapeStyle {
    ShapeType shape = ShapeType::Rect;
    engine::Color fill = engine::Color::White();
    engine::Color line = engine::Color::Clear();
    float lineSize = 0;
    float radius = 0;  // corner radius of a rectangle
};

struct ImageStyle {
    std::string picture;  // art file name (without extension), may be empty
    ShapeStyle fallback;  // drawn when the picture is missing
    ShapeType glyph = ShapeType::None;  // a sign drawn on the stand-in (pause, plus, cross, ...)
    engine::Color glyphColor = engine::Color::White();
    engine::Color tint = engine::Color::White();
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 top, 1 bottom
    bool flipX = false, flipY = false;
    // Nine-slice borders in source pixels (0: stretch the whole picture).
    float sliceL = 0, sliceT = 0, sliceR = 0, sliceB = 0;
    float sourceW = 0, sourceH = 0;
};

struct TextStyle {
    std::string font = "FONT";
    float size = 32;
    engine::Color color = engine::Color::Black();
    bool bold = false;
    engine::Color stroke = engine::Color::Clear();
    float strokeSize = 0;
    engine::Color shadow = engine::Color::Clear();
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool singleLine = false;
    float leading = 4;
};

// One run of a rich text (markup splits a text into runs of one style).
struct TextRun {
    std::string text;
    TextStyle style;
};

class Renderer2D {
public:
    virtual ~Renderer2D() = default;
    virtual void DrawShape(const Affine& m, engine::Rect local, const ShapeStyle& s, float alpha, bool grayed) = 0;
    virtual void DrawImage(const Affine& m, engine::Rect local, const ImageStyle& s, float alpha, bool grayed) = 0;
    // Text laid out inside the box (wrapping unless single-line).
    virtual void DrawText(const Affine& m, engine::Rect box, const std::string& text, const TextStyle& s, float alpha,
                          bool grayed) = 0;
    virtual void DrawRichText(const Affine& m, engine::Rect box, const std::vector<TextRun>& runs, const TextStyle& base,
                              float alpha, bool grayed) = 0;
    // Clipping to a local rectangle, nested.
    virtual void PushClip(const Affine& m, engine::Rect local) = 0;
    virtual void PopClip() = 0;
};

// Text measurement used by layout (auto-sized texts, the tip's width test). The engine back end
// installs a real one; without it, an estimate from the font size is used.
struct TextMetrics {
    float width = 0;
    float height = 0;
};
using TextMeasureFn = TextMetrics (*)(const std::string& text, const TextStyle& style, float maxWidth);
void SetTextMeasurer(TextMeasureFn fn);
TextMetrics MeasureText(const std::string& text, const TextStyle& style, float maxWidth = -1);
// The largest font size, at most the style's, at which the text fits a w × h box: on one line
// when the style is single-line, wrapped at w otherwise.
float ShrinkToFit(const std::string& text, const TextStyle& style, float w, float h);

}  // namespace uikit
