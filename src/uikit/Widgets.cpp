// Images, graphs, groups and loaders.
#include <cmath>

#include "engine/Log.h"
#include "uikit/GComponent.h"
#include "uikit/GGroup.h"
#include "uikit/GImage.h"
#include "uikit/GLoader.h"
#include "uikit/GRoot.h"
#include "uikit/UIObjectFactory.h"
#include "uikit/UIPackage.h"

namespace uikit {

// Expects the number in the 0xRRGGBBAA layout that pkg::ParseColor builds, where "#FF8000" arrives
// as 0xFF8000FF.
engine::Color ColorFromRgba(uint32_t rgba)
{
    return engine::Color::FromHex(rgba, true);
}

// Names are matched exactly. Anything else, "none" and the empty string included, becomes
// ShapeType::None, so an unknown name means no shape rather than an error.
ShapeType ParseShape(const std::string& s)
{
    if (s == "rect")
        return ShapeType::Rect;
    if (s == "ellipse")
        return ShapeType::Ellipse;
    if (s == "star")
        return ShapeType::Star;
    if (s == "diamond")
        return ShapeType::Diamond;
    if (s == "heart")
        return ShapeType::Heart;
    if (s == "bolt")
        return ShapeType::Bolt;
    if (s == "pause")
        return ShapeType::Pause;
    if (s == "plus")
        return ShapeType::Plus;
    if (s == "cross")
        return ShapeType::Cross;
    if (s == "check")
        return ShapeType::Check;
    return ShapeType::None;
}

namespace {
// An image item's picture and its stand-in shape.
void ImageFromItem(const PackageItem& item, ImageStyle& s)
{
    // These getters throw pkg::ParseError on a malformed number or colour, while a missing
    // attribute takes the default given here: a white rectangle without radius or line.
    const auto& a = item.desc->image;
    s.picture = a.Get("file");
    // With a pictureRoot of "art" and a file of "star" the picture becomes "art/star". An item
    // without a file keeps an empty name, so the root alone is never taken for a picture.
    if (!s.picture.empty() && !item.owner->pictureRoot.empty())
        s.picture = item.owner->pictureRoot + "/" + s.picture;
    s.fallback.shape = ParseShape(a.Get("shape", "rect"));
    s.fallback.fill = ColorFromRgba(a.Color("color", 0xFFFFFFFF));
    s.fallback.radius = a.Float("radius", 0);
    s.fallback.line = ColorFromRgba(a.Color("line", 0));
    s.fallback.lineSize = a.Float("lineSize", 0);
    s.glyph = ParseShape(a.Get("glyph", "none"));
    s.glyphColor = ColorFromRgba(a.Color("glyphColor", 0xFFFFFFFF));
    s.sourceW = item.width;
    s.sourceH = item.height;
    if (a.Has("scale9")) {
        // "l,t,r,b" borders
        float v[4] = {0, 0, 0, 0};
        std::string str = a.Get("scale9"), cur;
        int n = 0;
        // The loop runs one step past the last character so that the final number, which no comma
        // follows, is stored too. "4,6,4,8" gives left 4, top 6, right 4 and bottom 8. Borders
        // that are left out stay 0, and numbers after the fourth are ignored.
        for (size_t i = 0; i <= str.size(); ++i) {
            if (i == str.size() || str[i] == ',') {
                if (n < 4)
                    pkg::ParseFloat(cur, v[n]);
                ++n;
                cur.clear();
            } else {
                cur += str[i];
            }
        }
        s.sliceL = v[0];
        s.sliceT = v[1];
        s.sliceR = v[2];
        s.sliceB = v[3];
    }
}

FillMethod ParseFillMethod(const std::string& s)
{
    // Any other text, "none" included, gives FillMethod::None.
    if (s == "horizontal")
        return FillMethod::Horizontal;
    if (s == "vertical")
        return FillMethod::Vertical;
    if (s == "radial")
        return FillMethod::Radial;
    return FillMethod::None;
}
}  // namespace

// --- GImage ---

void GImage::SetImageURL(const std::string& url)
{
    // A URL that does not resolve, or that names something other than an image, leaves the current
    // picture as it is.
    const PackageItem* item = UIPackage::GetItemByURL(url);
    if (!item || item->type != pkg::ItemType::Image)
        return;
    packageItem = item;
    // Tint, fill method and fill amount belong to this object and not to the package item, so they
    // survive a change of picture. The object's size is not touched here either, unlike in
    // SetupBeforeAdd.
    engine::Color tint = style.tint;
    FillMethod fm = style.fillMethod;
    float amount = style.fillAmount;
    ImageFromItem(*item, style);
    style.tint = tint;
    style.fillMethod = fm;
    style.fillAmount = amount;
}

void GImage::SetupBeforeAdd(const ObjectDesc& desc)
{
    const auto& a = desc.attrs;
    std::string pkgName = a.Get("pkg");
    // The package named in the description wins. Without a name, the package of the item this
    // object was made from is searched. If neither gives a package, the style stays as it was and
    // only the attributes below apply.
    const UIPackage* owner = nullptr;
    if (!pkgName.empty())
        owner = UIPackage::GetByName(pkgName);
    else if (packageItem)
        owner = packageItem->owner;
    if (owner)
        if (auto* item = owner->GetItemByName(a.Get("src"))) {
            packageItem = item;
            ImageFromItem(*item, style);
            // The item's size is set before the base setup runs, so whatever
            // GObject::SetupBeforeAdd applies from the description comes after it.
            SetSize(item->width, item->height);
        }
    GObject::SetupBeforeAdd(desc);
    if (a.Has("color"))
        style.tint = ColorFromRgba(a.Color("color"));
    style.fillMethod = ParseFillMethod(a.Get("fillMethod", "none"));
    style.fillAmount = a.Float("fillAmount", 1);
    style.fillOrigin = a.Int("fillOrigin", 0);
    auto flip = a.Get("flip", "none");
    style.flipX = flip == "horizontal" || flip == "both";
    style.flipY = flip == "vertical" || flip == "both";
}

void GImage::DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const
{
    r.DrawImage(m, {0, 0, w, h}, style, alpha, grayed);
}

// --- GGraph ---

void GGraph::DrawRect(float gw, float gh, float lineSize, engine::Color lineColor, engine::Color fillColor)
{
    // Shape, line and fill are replaced, but a corner radius set earlier stays in force.
    SetSize(gw, gh);
    shape.shape = ShapeType::Rect;
    shape.lineSize = lineSize;
    shape.line = lineColor;
    shape.fill = fillColor;
}

void GGraph::DrawEllipse(float gw, float gh, engine::Color fillColor)
{
    SetSize(gw, gh);
    // Only shape and fill change; the line colour and line size keep their earlier values.
    shape.shape = ShapeType::Ellipse;
    shape.fill = fillColor;
}

void GGraph::SetNativeObject(engine::GameObject* obj)
{
    // The graph keeps a handle and not a bare pointer, and SyncNative asks it for the object on
    // each call. The sync right away puts the object in place without waiting for a later one.
    native = engine::Handle<engine::GameObject>(obj);
    SyncNative();
}

void GGraph::SyncNative() const
{
    engine::GameObject* obj = native.Get();
    if (!obj)
        return;
    bool shown = onStage();
    // The engine object is not drawn through the toolkit, so it doesn't inherit visibility. The
    // walk starts at this graph, climbs the coordParent chain and stops at the first hidden
    // object.
    for (const GObject* o = this; o && shown; o = o->coordParent())
        shown = o->InternalVisible();
    // SetActive is called only on a real change, so repeated syncs don't toggle the object.
    if (obj->activeSelf() != shown)
        obj->SetActive(shown);
    // The engine object stands in the root's design space, y down, at this graph's origin.
    engine::Vec2 p = LocalToRoot({0, 0});
    auto& t = obj->transform();
    t.localPosition = {p.x + nativeOffset.x, p.y + nativeOffset.y, nativeOffset.z};
}

void GGraph::SetupBeforeAdd(const ObjectDesc& desc)
{
    GObject::SetupBeforeAdd(desc);
    const auto& a = desc.attrs;
    // Without a shape attribute the graph stays at None, and DrawSelf then draws nothing.
    shape.shape = ParseShape(a.Get("shape", "none"));
    shape.fill = ColorFromRgba(a.Color("fill", 0xFFFFFFFF));
    shape.line = ColorFromRgba(a.Color("line", 0));
    shape.lineSize = a.Float("lineSize", 0);
    shape.radius = a.Float("radius", 0);
}

void GGraph::DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const
{
    if (shape.shape != ShapeType::None)
        r.DrawShape(m, {0, 0, w, h}, shape, alpha, grayed);
}

// --- GGroup ---

std::vector<GObject*> GGroup::Members() const
{
    // Members are not stored: they are the siblings whose group() is this object, gathered anew on
    // each call. A group without a parent has none. The pointers are not owned and are good only
    // while the parent keeps those children.
    std::vector<GObject*> out;
    if (!parent())
        return out;
    for (auto& c : parent()->Children())
        if (c->group() == this)
            out.push_back(c.get());
    return out;
}

void GGroup::MoveMembers(float dx, float dy)
{
    // Shifts each member by the same offset, which keeps their layout relative to each other. The
    // loop walks a separate list, not the parent's own child list.
    for (GObject* m : Members())
        m->SetPosition(m->x() + dx, m->y() + dy);
}

// --- GLoader ---

GLoader::GLoader() = default;

// Destroying the owned content needs the full GComponent type, which is included here.
GLoader::~GLoader() = default;

GComponent* GLoader::component() const
{
    return contentObj.get();
}

void GLoader::ClearContent()
{
    // Dispose comes first, then ownership passes to DeferDestroy instead of the component being
    // deleted on the spot.
    if (contentObj) {
        contentObj->Dispose();
        DeferDestroy(std::move(contentObj));
    }
    // A zero content width also makes DrawSelf skip the picture, so a cleared loader shows
    // nothing.
    contentW = contentH = 0;
    image.picture.clear();
    image.fallback.shape = ShapeType::None;
}

void GLoader::SetURL(const std::string& url)
{
    // Setting the current URL again does nothing, so the content and its state are kept.
    if (url == urlValue)
        return;
    ClearContent();
    urlValue = url;
    if (url.empty())
        return;
    const PackageItem* item = UIPackage::GetItemByURL(url);
    if (!item) {
        // Not a package item: a picture by file name (the art catalogue's name).
        if (url.rfind(UIPackage::URL_PREFIX, 0) == 0) {
            engine::Log::Warning("uikit: loader " + name + " cannot resolve " + url);
            return;
        }
        // A plain picture name carries no size of its own, so the loader's present size is taken
        // as the content size. That size must therefore be set before the URL.
        image.picture = url;
        contentW = w;
        contentH = h;
        Layout();
        return;
    }
    if (item->type == pkg::ItemType::Image) {
        // As in GImage::SetImageURL, the loader's own fill and tint outlive the change of picture.
        FillMethod fm = image.fillMethod;
        float amount = image.fillAmount;
        engine::Color tint = image.tint;
        ImageFromItem(*item, image);
        image.fillMethod = fm;
        image.fillAmount = amount;
        image.tint = tint;
        contentW = item->width;
        contentH = item->height;
    } else {
        auto obj = UIPackage::CreateFromItem(*item);
        // Items that are not images are taken as components, which the static cast relies on.
        // Ownership moves from the created object to contentObj.
        contentObj.reset(static_cast<GComponent*>(obj.release()));
        contentObj->hostObject = this;
        contentW = contentObj->width();
        contentH = contentObj->height();
        // The content belongs to this loader: it is drawn and hit through it.
        contentObj->SetGrayed(gray);
    }
    Layout();
}

engine::Rect GLoader::ContentRect() const
{
    // Example: a box of 200 by 100 with content of 100 by 100 gives ratios 2 and 1. Scale picks 1,
    // so the centred result is {50, 0, 100, 100}. ScaleNoBorder picks 2 and gives {0, -50, 200,
    // 200}, which overhangs the box at top and bottom. Content without a size fills the box, which
    // also avoids dividing by zero.
    float cw = contentW, ch = contentH;
    if (cw <= 0 || ch <= 0)
        return {0, 0, w, h};
    float sx1 = w / cw, sy1 = h / ch;
    float scx = 1, scy = 1;
    switch (fill) {
    case LoaderFill::None: break;
    case LoaderFill::Scale: scx = scy = std::min(sx1, sy1); break;
    case LoaderFill::ScaleMatchHeight: scx = scy = sy1; break;
    case LoaderFill::ScaleMatchWidth: scx = scy = sx1; break;
    case LoaderFill::ScaleFree: scx = sx1; scy = sy1; break;
    case LoaderFill::ScaleNoBorder: scx = scy = std::max(sx1, sy1); break;
    }
    // Caps each axis at its natural size, so small content is not enlarged while large content
    // still shrinks.
    if (shrinkOnly) {
        scx = std::min(scx, 1.0f);
        scy = std::min(scy, 1.0f);
    }
    float rw = cw * scx, rh = ch * scy;
    float rx = align == HAlign::Left ? 0 : align == HAlign::Center ? (w - rw) / 2 : w - rw;
    float ry = valign == VAlign::Top ? 0 : valign == VAlign::Middle ? (h - rh) / 2 : h - rh;
    return {rx, ry, rw, rh};
}

void GLoader::Layout()
{
    // Pictures need no placing, since DrawSelf asks ContentRect afresh on each draw.
    if (!contentObj)
        return;
    engine::Rect r = ContentRect();
    // A component is shown at its own size, scaled into the box, as a child of the loader.
    contentObj->SetPosition(r.x, r.y);
    contentObj->SetScale(contentW > 0 ? r.w / contentW : 1, contentH > 0 ? r.h / contentH : 1);
}

void GLoader::HandleSizeChanged()
{
    if (contentObj && fill == LoaderFill::ScaleFree) {
        // A free fill stretches the component itself so its relations lay it out.
        contentObj->SetSize(w, h);
        // The component now has the box's size, so recording it as the content size makes Layout
        // compute a scale of 1. Otherwise the component would be both resized and scaled.
        contentW = w;
        contentH = h;
    }
    Layout();
}

void GLoader::SetupBeforeAdd(const ObjectDesc& desc)
{
    GObject::SetupBeforeAdd(desc);
    const auto& a = desc.attrs;
    static const std::map<std::string, LoaderFill> fills = {{"none", LoaderFill::None}, {"scale", LoaderFill::Scale},
        {"scaleMatchHeight", LoaderFill::ScaleMatchHeight}, {"scaleMatchWidth", LoaderFill::ScaleMatchWidth},
        {"scaleFree", LoaderFill::ScaleFree}, {"scaleNoBorder", LoaderFill::ScaleNoBorder}};
    // An unknown name leaves the present fill mode unchanged.
    if (auto it = fills.find(a.Get("fill", "scale")); it != fills.end())
        fill = it->second;
    auto al = a.Get("align", "center");
    align = al == "left" ? HAlign::Left : al == "right" ? HAlign::Right : HAlign::Center;
    auto va = a.Get("valign", "middle");
    valign = va == "top" ? VAlign::Top : va == "bottom" ? VAlign::Bottom : VAlign::Middle;
    shrinkOnly = a.Bool("shrinkOnly");
    if (a.Has("color"))
        image.tint = ColorFromRgba(a.Color("color"));
    image.fillMethod = ParseFillMethod(a.Get("fillMethod", "none"));
    image.fillAmount = a.Float("fillAmount", 1);
    std::string url = a.Get("url");
    // An explicit url wins over src. A src without pkg is looked up in the package this loader
    // came from.
    if (url.empty() && a.Has("src")) {
        std::string pkgName = a.Get("pkg");
        if (pkgName.empty() && packageItem)
            pkgName = packageItem->owner->name();
        url = UIPackage::GetItemURL(pkgName, a.Get("src"));
    }
    // Comes last because SetURL lays the content out at once and needs the size, fill mode and
    // alignment read above.
    if (!url.empty())
        SetURL(url);
}

void GLoader::SetGrayed(bool v)
{
    GObject::SetGrayed(v);
}

void GLoader::DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const
{
    if (contentObj) {
        contentObj->Draw(r, m, alpha, grayed);
        return;
    }
    if (contentW > 0 && (!image.picture.empty() || image.fallback.shape != ShapeType::None))
        r.DrawImage(m, ContentRect(), image, alpha, grayed);
}

GObject* GLoader::HitContent(engine::Vec2 local) const
{
    if (!contentObj)
        return nullptr;
    // The loader's local space is the content's parent space, as Layout sets it up, so the point
    // needs just this one conversion.
    return GRoot::HitIn(*contentObj, contentObj->ParentToLocal(local));
}

bool GLoader::HitTest(engine::Vec2 local) const
{
    return GObject::HitTest(local);
}

void GLoader::Dispose()
{
    // The content goes before the loader itself. It stays owned by contentObj, which frees it when
    // the loader is destroyed.
    if (contentObj)
        contentObj->Dispose();
    GObject::Dispose();
}

}  // namespace uikit
