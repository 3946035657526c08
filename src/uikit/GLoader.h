// A loader shows what an URL names: an image item, or a component item (created as its
// registered class, reachable through component()). Fill modes fit the content to the box.
#pragma once

#include <memory>

#include "uikit/GImage.h"

namespace uikit {

class GComponent;

enum class LoaderFill : int { None = 0, Scale = 1, ScaleMatchHeight = 2, ScaleMatchWidth = 3, ScaleFree = 4,
                              ScaleNoBorder = 5 };

class GLoader : public GObject {
public:
    GLoader();
    ~GLoader() override;
    ObjectKind Kind() const override { return ObjectKind::Loader; }
    const std::string& url() const { return urlValue; }
    void SetURL(const std::string& url);
    std::string icon() const override { return urlValue; }
    void SetIcon(const std::string& v) override { SetURL(v); }
    engine::Color color() const override { return image.tint; }
    void SetColor(engine::Color c) override { image.tint = c; }
    LoaderFill fill = LoaderFill::Scale;
    HAlign align = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool shrinkOnly = false;
    float fillAmount() const { return image.fillAmount; }
    void SetFillAmount(float v) { image.fillAmount = std::clamp(v, 0.0f, 1.0f); }
    void SetFillMethod(FillMethod m) { image.fillMethod = m; }
    // The component shown, when the URL names a component item.
    GComponent* component() const;
    bool hasContent() const { return contentW > 0 || contentObj != nullptr; }
    // Where the content sits inside the loader (local units).
    engine::Rect ContentRect() const;

    void SetupBeforeAdd(const ObjectDesc& desc) override;
    void DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const override;
    bool HitTest(engine::Vec2 local) const override;
    void Dispose() override;
    GObject* HitContent(engine::Vec2 local) const;
    void SetGrayed(bool v) override;

    ImageStyle image;

protected:
    void HandleSizeChanged() override;

private:
    void ClearContent();
    void Layout();
    std::string urlValue;
    float contentW = 0, contentH = 0;
    std::unique_ptr<GComponent> contentObj;
};

}  // namespace uikit
