// Pictures and shapes: GImage shows an image item of a package (tinted, flipped, filled to
// an amount); GGraph draws a rectangle or ellipse and can hold an engine scene object (a
// particle effect, say) placed on it.
#pragma once

#include <algorithm>

#include "engine/GameObject.h"
#include "uikit/GObject.h"

namespace uikit {

class GImage : public GObject {
public:
    ObjectKind Kind() const override { return ObjectKind::Image; }
    engine::Color color() const override { return style.tint; }
    void SetColor(engine::Color c) override { style.tint = c; }
    float fillAmount() const { return style.fillAmount; }
    void SetFillAmount(float v) { style.fillAmount = std::clamp(v, 0.0f, 1.0f); }
    FillMethod fillMethod() const { return style.fillMethod; }
    void SetFillMethod(FillMethod m) { style.fillMethod = m; }
    // Shows another image item (by URL); an unknown URL keeps the picture.
    void SetImageURL(const std::string& url);
    ImageStyle style;

    void SetupBeforeAdd(const ObjectDesc& desc) override;
    void DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const override;
};

class GGraph : public GObject {
public:
    ObjectKind Kind() const override { return ObjectKind::Graph; }
    engine::Color color() const override { return shape.fill; }
    void SetColor(engine::Color c) override { shape.fill = c; }
    void DrawRect(float w, float h, float lineSize, engine::Color lineColor, engine::Color fillColor);
    void DrawEllipse(float w, float h, engine::Color fillColor);
    ShapeStyle shape{ShapeType::None};

    // Hosts an engine object: it follows this graph's root position every frame (in design
    // units, y down) while the graph is visible. The graph does not own it.
    void SetNativeObject(engine::GameObject* obj);
    engine::GameObject* nativeObject() const { return native.Get(); }
    engine::Vec3 nativeOffset;  // added to the graph's position (z: depth)
    void SyncNative() const;

    void SetupBeforeAdd(const ObjectDesc& desc) override;
    void DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const override;

private:
    engine::Handle<engine::GameObject> native;
};

// Colours from the package's "#RRGGBBAA" form.
engine::Color ColorFromRgba(uint32_t rgba);
ShapeType ParseShape(const std::string& s);

}  // namespace uikit
