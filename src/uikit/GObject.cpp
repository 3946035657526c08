/*
 * Gives display objects their geometry, visibility, lifetime and set-up from a package
 * description. Points pass through pivot, scale and rotation up the coordParent chain to GRoot,
 * and LocalMatrix packs the same mapping for drawing. Dispose detaches an object and parks it in a
 * trash list that FlushDisposed empties later, so an object can be disposed from inside its own
 * callbacks. Set-up has two steps: SetupBeforeAdd reads plain properties, while SetupAfterAdd
 * relies on the parent to link group and gears.
 */
#include "uikit/GObject.h"

#include <cmath>
#include <map>
#include <numbers>

#include "uikit/GComponent.h"
#include "uikit/GGroup.h"
#include "uikit/GRoot.h"
#include "uikit/Gears.h"
#include "uikit/Relations.h"
#include "uikit/UIPackage.h"

namespace uikit {

namespace {
// A function-local static is built on first use, so the list exists whenever the first object is
// parked.
std::vector<std::unique_ptr<GObject>>& Trash()
{
    static std::vector<std::unique_ptr<GObject>> trash;
    return trash;
}
}  // namespace

void DeferDestroy(std::unique_ptr<GObject> obj)
{
    if (obj)
        Trash().push_back(std::move(obj));
}

void FlushDisposed()
{
    // Destroying may dispose more (children), so swap until empty.
    while (!Trash().empty()) {
        // Destructors that park further objects then append to the shared list, not to the vector
        // being cleared. The clear that follows matters because a moved-from vector is not
        // guaranteed to be empty.
        auto batch = std::move(Trash());
        Trash().clear();
        batch.clear();
    }
}

GObject::GObject() = default;

// Tweens aimed at this object must end with it. Dispose has already killed them for a disposed
// object.
GObject::~GObject()
{
    if (!disposed)
        GTween::Kill(this);
}

// An unchanged position raises no event. Members of a group move by the same difference: taking
// the group from (10, 10) to (15, 10) moves them by (5, 0). The listener runs last and sees the
// members in place.
void GObject::SetPosition(float nx, float ny)
{
    if (nx == px && ny == py)
        return;
    float dx = nx - px, dy = ny - py;
    px = nx;
    py = ny;
    HandlePositionChanged();
    if (auto* g = dynamic_cast<GGroup*>(this))
        g->MoveMembers(dx, dy);
    if (!onPositionChanged.IsEmpty())
        onPositionChanged.Call();
}

void GObject::SetSize(float nw, float nh, bool /*ignorePivot*/)
{
    if (nw == w && nh == h)
        return;
    w = nw;
    h = nh;
    HandleSizeChanged();
    if (!onSizeChanged.IsEmpty())
        onSizeChanged.Call();
}

void GObject::SetPivot(float x, float y, bool asAnchor)
{
    pvx = x;
    pvy = y;
    anchor = asAnchor;
}

void GObject::SetScale(float x, float y)
{
    sx = x;
    sy = y;
}

void GObject::SetRotation(float degrees)
{
    rot = degrees;
}

void GObject::SetAlpha(float v)
{
    a = v;
}

void GObject::SetVisible(bool v)
{
    if (vis == v)
        return;
    vis = v;
    HandleVisibleChanged();
}

// An object in a hidden group is hidden as well, and so on through nested groups. Parents are not
// asked, since Draw stops at a hidden parent before its DrawSelf.
bool GObject::InternalVisible() const
{
    if (!vis || !internalVisible)
        return false;
    if (GGroup* g = groupRef.Get())
        return g->InternalVisible();
    return true;
}

void GObject::SetSortingOrder(int v)
{
    if (sorting == v)
        return;
    sorting = v;
    if (parentCom)
        parentCom->ChildSortingChanged();
}

// Centres within the parent, or within GRoot when there is none, using the unscaled size.
void GObject::Center(bool restraint)
{
    GComponent* p = parentCom ? parentCom : nullptr;
    float pw = p ? p->width() : GRoot::Instance().width();
    float ph = p ? p->height() : GRoot::Instance().height();
    // An anchored position names the pivot, so its offset is added. For parent width 800, width
    // 200 and pivot 0.5, x becomes 300 + 100 = 400, against 300 without the anchor.
    float ox = anchor ? w * pvx : 0, oy = anchor ? h * pvy : 0;
    SetPosition(std::round((pw - w) / 2 + ox), std::round((ph - h) / 2 + oy));
    if (restraint) {
        relations().Add(RelationType::Center_Center);
        relations().Add(RelationType::Middle_Middle);
    }
}

void GObject::MakeFullScreen()
{
    SetSize(GRoot::Instance().width(), GRoot::Instance().height());
}

GGroup* GObject::group() const
{
    return groupRef.Get();
}

// The group is held by handle, so once it is disposed group() gives null and its former members
// follow their own visibility.
void GObject::SetGroup(GGroup* g)
{
    groupRef = engine::Handle<GGroup>(g);
}

// Ownership passes to the caller, and dropping the result destroys the object. Null means there
// was no parent to take it from.
std::unique_ptr<GObject> GObject::RemoveFromParent()
{
    if (!parentCom)
        return nullptr;
    return parentCom->RemoveChild(*this);
}

void GObject::Dispose()
{
    if (disposed)
        return;
    // Set first, so a nested Dispose call returns at once.
    disposed = true;
    GTween::Kill(this);
    // The local pointer keeps the object alive through the rest of this method. Without a parent
    // it is null, DeferDestroy ignores it, and destruction stays with whoever owns the object.
    auto self = RemoveFromParent();
    MarkDead();  // handles report gone from now on
    DeferDestroy(std::move(self));
}

// The next object up for coordinates: the parent or, for an object without one, hostObject.
GObject* GObject::coordParent() const
{
    return parentCom ? static_cast<GObject*>(parentCom) : hostObject;
}

bool GObject::onStage() const
{
    const GObject* o = this;
    while (o->coordParent())
        o = o->coordParent();
    return dynamic_cast<const GRoot*>(o) != nullptr;
}

// Scales and rotates about the pivot, then adds the pivot's place in the parent. For x 10, width
// 100, pivot 0.5 and scale 2 without anchor, the pivot sits at 60 and local 0 maps to 60 - 100 =
// -40. With y pointing down, positive angles turn clockwise.
engine::Vec2 GObject::LocalToParent(engine::Vec2 p) const
{
    const float pivLocalX = pvx * w, pivLocalY = pvy * h;
    const float baseX = anchor ? px : px + pivLocalX;
    const float baseY = anchor ? py : py + pivLocalY;
    float lx = (p.x - pivLocalX) * sx, ly = (p.y - pivLocalY) * sy;
    if (rot != 0) {
        float r = rot * std::numbers::pi_v<float> / 180.0f;
        float c = std::cos(r), s = std::sin(r);
        float rx = lx * c - ly * s, ry = lx * s + ly * c;
        lx = rx;
        ly = ry;
    }
    return {baseX + lx, baseY + ly};
}

// Undoes LocalToParent in reverse order: offset, rotation, scale. The two must change together.
engine::Vec2 GObject::ParentToLocal(engine::Vec2 p) const
{
    const float pivLocalX = pvx * w, pivLocalY = pvy * h;
    const float baseX = anchor ? px : px + pivLocalX;
    const float baseY = anchor ? py : py + pivLocalY;
    float lx = p.x - baseX, ly = p.y - baseY;
    if (rot != 0) {
        float r = -rot * std::numbers::pi_v<float> / 180.0f;
        float c = std::cos(r), s = std::sin(r);
        float rx = lx * c - ly * s, ry = lx * s + ly * c;
        lx = rx;
        ly = ry;
    }
    // A zero scale has no inverse; the result falls back to the pivot on that axis instead of
    // dividing by zero.
    lx = sx != 0 ? lx / sx : 0;
    ly = sy != 0 ? ly / sy : 0;
    return {lx + pivLocalX, ly + pivLocalY};
}

engine::Vec2 GObject::LocalToRoot(engine::Vec2 p) const
{
    // A pending layout in an ancestor could still move an object on the chain, so layouts are
    // settled before any position is read.
    for (const GObject* o = coordParent(); o; o = o->coordParent())
        o->EnsureLayout();
    const GObject* o = this;
    // Stops below GRoot, whose own transform is not applied. For an object off stage the result is
    // in the space around its topmost ancestor.
    while (o && !dynamic_cast<const GRoot*>(o)) {
        p = o->LocalToParent(p);
        o = o->coordParent();
    }
    return p;
}

engine::Vec2 GObject::RootToLocal(engine::Vec2 p) const
{
    for (const GObject* o = coordParent(); o; o = o->coordParent())
        o->EnsureLayout();
    std::vector<const GObject*> chain;
    for (const GObject* o = this; o && !dynamic_cast<const GRoot*>(o); o = o->coordParent())
        chain.push_back(o);
    // The chain was gathered from the inside out, while the way down has to start at the outermost
    // object.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->ParentToLocal(p);
    return p;
}

engine::Vec2 GObject::LocalToGlobal(engine::Vec2 p) const
{
    return GRoot::Instance().RootToWindow(LocalToRoot(p));
}

engine::Vec2 GObject::GlobalToLocal(engine::Vec2 p) const
{
    return RootToLocal(GRoot::Instance().WindowToRoot(p));
}

// A null target gives root coordinates.
engine::Vec2 GObject::TransformPoint(engine::Vec2 p, const GObject* target) const
{
    engine::Vec2 r = LocalToRoot(p);
    return target ? target->RootToLocal(r) : r;
}

// The upright box around the four transformed corners. A 100 x 50 object turned 90 degrees about
// its top left corner at the root's origin gives x -50, y 0, width 50, height 100.
engine::Rect GObject::RootBounds() const
{
    engine::Vec2 c[4] = {LocalToRoot({0, 0}), LocalToRoot({w, 0}), LocalToRoot({0, h}), LocalToRoot({w, h})};
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (auto& v : c) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool GObject::HitTest(engine::Vec2 local) const
{
    // The right and bottom edges are excluded, so two boxes side by side do not both claim the
    // shared edge.
    return local.x >= 0 && local.y >= 0 && local.x < w && local.y < h;
}

Relations& GObject::relations()
{
    if (!rel)
        rel = std::make_unique<Relations>(*this);
    return *rel;
}

// There is one gear per kind, made on first request, so a second request for a kind gets the
// existing one.
GearBase& GObject::EnsureGear(GearKind kind)
{
    auto& g = gears[static_cast<int>(kind)];
    if (!g)
        g = std::make_unique<GearBase>(*this, static_cast<int>(kind));
    return *g;
}

void GObject::HandleControllerChanged(Controller& c)
{
    for (auto& g : gears)
        if (g && g->controller == &c)
            g->Apply();
}

// Lets the gear record the object's present state after a property change. While gearLocked is set
// nothing is captured.
void GObject::UpdateGear(GearKind kind)
{
    if (auto* g = GetGear(kind); g && !gearLocked && g->controller)
        g->CaptureDefault();
}

std::string GObject::resourceURL() const
{
    return packageItem ? UIPackage::URLOf(*packageItem) : std::string();
}

// Like the tweens below, it starts from the value at the time of the call and names this object as
// target, which lets Dispose and the destructor end it through GTween::Kill.
GTweener& GObject::TweenMove(engine::Vec2 end, float duration)
{
    return GTween::To({px, py, 0, 0}, {end.x, end.y, 0, 0}, duration, 2).SetTarget(this, TweenProp::XY);
}

GTweener& GObject::TweenMoveX(float end, float duration)
{
    return GTween::To(px, end, duration).SetTarget(this, TweenProp::X);
}

GTweener& GObject::TweenMoveY(float end, float duration)
{
    return GTween::To(py, end, duration).SetTarget(this, TweenProp::Y);
}

GTweener& GObject::TweenScale(engine::Vec2 end, float duration)
{
    return GTween::To({sx, sy, 0, 0}, {end.x, end.y, 0, 0}, duration, 2).SetTarget(this, TweenProp::Scale);
}

GTweener& GObject::TweenResize(engine::Vec2 end, float duration)
{
    return GTween::To({w, h, 0, 0}, {end.x, end.y, 0, 0}, duration, 2).SetTarget(this, TweenProp::Size);
}

GTweener& GObject::TweenFade(float end, float duration)
{
    return GTween::To(a, end, duration).SetTarget(this, TweenProp::Alpha);
}

// Angles are plain numbers with no wrap-around: from 350 to 10 it turns back through 340 degrees.
GTweener& GObject::TweenRotate(float end, float duration)
{
    return GTween::To(rot, end, duration).SetTarget(this, TweenProp::Rotation);
}

}  // namespace uikit

namespace uikit {

// The matrix form of LocalToParent; a change to either must be made in both, or hit tests and
// drawing drift apart.
Affine GObject::LocalMatrix() const
{
    const float pivLocalX = pvx * w, pivLocalY = pvy * h;
    const float baseX = anchor ? px : px + pivLocalX;
    const float baseY = anchor ? py : py + pivLocalY;
    float c = 1, s = 0;
    if (rot != 0) {
        float r = rot * std::numbers::pi_v<float> / 180.0f;
        c = std::cos(r);
        s = std::sin(r);
    }
    Affine m;
    m.a = c * sx;
    m.b = s * sx;
    m.c = -s * sy;
    m.d = c * sy;
    // The translation is chosen so that the pivot lands on the base point. In the LocalToParent
    // example it is 60 - 2 * 50 = -40.
    m.tx = baseX - (m.a * pivLocalX + m.c * pivLocalY);
    m.ty = baseY - (m.b * pivLocalX + m.d * pivLocalY);
    return m;
}

void GObject::Draw(Renderer2D& r, const Affine& parent, float parentAlpha, bool parentGrayed) const
{
    if (!InternalVisible())
        return;
    // Alpha multiplies down the tree, so 0.5 inside 0.5 draws at 0.25. Close to zero, DrawSelf is
    // skipped with everything it would draw.
    const float alpha = parentAlpha * a;
    if (alpha <= 0.001f)
        return;
    // The local matrix applies first, then the parent's. Grey passes down and cannot be undone by
    // a child.
    DrawSelf(r, parent * LocalMatrix(), alpha, parentGrayed || gray);
}

// Draws nothing by default, which suits kinds without a picture of their own, such as GGroup.
void GObject::DrawSelf(Renderer2D&, const Affine&, float, bool) const {}

// The length of the transformed x axis, so rotation does not affect it and the sign of a mirrored
// scale is lost.
float Affine::ScaleX() const { return std::sqrt(a * a + b * b); }
float Affine::ScaleY() const { return std::sqrt(c * c + d * d); }
// Read from the x axis, within -180 to 180 degrees. A negative x scale shows up as a half turn.
float Affine::RotationDegrees() const { return std::atan2(b, a) * 180.0f / std::numbers::pi_v<float>; }

}  // namespace uikit

#include "uikit/package/PackageModel.h"

namespace uikit {

void GObject::SetupBeforeAdd(const ObjectDesc& desc)
{
    const auto& a = desc.attrs;
    name = desc.name;
    id = desc.id;
    auto [x, y] = a.Pair("xy", {0, 0});
    if (a.Has("size")) {
        auto [sw, sh] = a.Pair("size");
        SetSize(sw, sh);
    }
    // Taken after the optional size attribute; without one, the size the object already had is
    // recorded.
    sourceSize = {w, h};
    initSize = {w, h};
    if (a.Has("pivot")) {
        auto [ppx, ppy] = a.Pair("pivot");
        SetPivot(ppx, ppy, a.Bool("anchor"));
    }
    SetPosition(x, y);
    auto [scx, scy] = a.Pair("scale", {1, 1});
    SetScale(scx, scy);
    SetRotation(a.Float("rotation", 0));
    SetAlpha(a.Float("alpha", 1));
    SetVisible(a.Bool("visible", true));
    SetTouchable(a.Bool("touchable", true));
    SetGrayed(a.Bool("grayed", false));
    data = a.Get("data");
    sorting = a.Int("sortingOrder", 0);
}

// Must run once the object is in its parent, along with the siblings and controllers it refers to,
// because those are looked up there.
void GObject::SetupAfterAdd(const ObjectDesc& desc)
{
    if (auto g = desc.attrs.Get("group"); !g.empty() && parentCom) {
        // The group reference is tried as an id first, then as a name. A match that is not a group
        // leaves the object ungrouped.
        GObject* go = parentCom->GetChildById(g);
        if (!go)
            go = parentCom->GetChild(g);
        SetGroup(dynamic_cast<GGroup*>(go));
    }
    for (auto& r : desc.relations)
        for (auto& side : r.sides) {
            RelationType t;
            if (ParseRelation(side, t))
                relations().Add(t);
        }
    static const std::map<std::string, GearKind> kinds = {{"display", GearKind::Display}, {"xy", GearKind::XY},
        {"size", GearKind::Size}, {"look", GearKind::Look}, {"color", GearKind::Color}, {"text", GearKind::Text},
        {"icon", GearKind::Icon}};
    for (auto& gs : desc.gears) {
        auto it = kinds.find(gs.type);
        if (it == kinds.end() || !parentCom)
            continue;
        GearBase& g = EnsureGear(it->second);
        g.controller = parentCom->GetController(gs.controller);
        // A gear left without a controller stays idle: HandleControllerChanged does not match it
        // and UpdateGear skips it.
        if (!g.controller)
            continue;
        g.tweenDuration = gs.tweenDuration;
        ParseEase(gs.ease, g.ease);
        // Must come before any parsing, because parseValue starts from defaultValue and leaves
        // unspecified parts as captured.
        g.CaptureDefault();
        auto parseValue = [&](const std::string& v) {
            GearValue out = g.defaultValue;
            float f[4] = {0, 0, 0, 0};
            int n = 0;
            std::string cur;
            // Runs one step past the end so the last number is stored without a trailing comma.
            // Numbers beyond the fourth are counted but not kept.
            for (size_t i = 0; i <= v.size(); ++i) {
                if (i == v.size() || v[i] == ',') {
                    if (n < 4)
                        pkg::ParseFloat(cur, f[n]);
                    ++n;
                    cur.clear();
                } else {
                    cur += v[i];
                }
            }
            switch (it->second) {
            case GearKind::XY: out.a = f[0]; out.b = f[1]; break;
            case GearKind::Size:
                out.a = f[0];
                out.b = f[1];
                // With fewer than four numbers the last two parts keep their defaults: "100,50"
                // sets a and b and leaves c and d.
                if (n >= 4) {
                    out.c = f[2];
                    out.d = f[3];
                }
                break;
            case GearKind::Look: out.a = f[0]; out.b = f[1]; out.c = f[2]; out.d = f[3]; break;
            default: out.text = v; break;
            }
            return out;
        };
        // An explicit default replaces the captured one before the page values are parsed, since
        // those build on it.
        if (!gs.defaultValue.empty())
            g.defaultValue = parseValue(gs.defaultValue);
        for (auto& p : gs.pages)
            g.displayPages.push_back(g.controller->PageIndex(p));
        for (auto& [page, v] : gs.values)
            g.values[g.controller->PageIndex(page)] = parseValue(v);
        // Applied last, when pages and values are filled in, so the object matches the controller
        // from the start.
        g.Apply();
    }
}

}  // namespace uikit
