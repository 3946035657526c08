// The base of every UI object: name, position, size, pivot (optionally the anchor), scale,
// rotation, alpha, visibility, touchable, grayed, sorting order, a user-data text, relations
// to the parent, gears and the touch events. Coordinates are design units, y pointing down.
// Ownership: a component owns its children (unique_ptr); everything else holds Handles.
// Dispose() detaches the object and makes every Handle to it report gone at once; the
// memory itself is freed at the end of the frame, so a callback may dispose its own sender.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "uikit/Draw.h"
#include "uikit/Event.h"
#include "uikit/Tween.h"

namespace uikit {

class GComponent;
class GGroup;
class Controller;
class GearBase;
class Relations;
class GTweener;
struct PackageItem;
namespace pkg {
struct ObjectDesc;
}
using pkg::ObjectDesc;

enum class ObjectKind : int { Object = 0, Image = 1, Graph = 2, Text = 3, RichText = 4, Input = 5, Loader = 6,
                              Group = 7, Component = 8, Button = 9, ProgressBar = 10, List = 11 };

// Gear slots, in the order the package lists them.
enum class GearKind : int { Display = 0, XY = 1, Size = 2, Look = 3, Color = 4, Text = 5, Icon = 6 };
constexpr int GearCount = 7;

class GObject : public engine::Lived {
public:
    GObject();
    ~GObject() override;

    virtual ObjectKind Kind() const { return ObjectKind::Object; }

    std::string name;
    std::string id;    // id inside its component (from the package)
    std::string data;  // user data text (the designer's localisation key, for one)

    // --- placement ---
    float x() const { return px; }
    float y() const { return py; }
    engine::Vec2 xy() const { return {px, py}; }
    void SetX(float v) { SetPosition(v, py); }
    void SetY(float v) { SetPosition(px, v); }
    void SetPosition(float x, float y);
    void SetPosition(engine::Vec2 p) { SetPosition(p.x, p.y); }
    float width() const { return w; }
    float height() const { return h; }
    engine::Vec2 size() const { return {w, h}; }
    void SetWidth(float v) { SetSize(v, h); }
    void SetHeight(float v) { SetSize(w, v); }
    // Resizes; children of a component follow their relations.
    void SetSize(float width, float height, bool ignorePivot = false);
    void SetSize(engine::Vec2 s) { SetSize(s.x, s.y); }
    engine::Vec2 sourceSize;  // the size given by the package
    engine::Vec2 initSize;

    float pivotX() const { return pvx; }
    float pivotY() const { return pvy; }
    bool pivotAsAnchor() const { return anchor; }
    // Pivot as a share of the size (0.5, 0.5 is the centre). As anchor, (x, y) is where
    // the pivot sits; otherwise (x, y) is the top-left corner.
    void SetPivot(float px, float py, bool asAnchor = false);
    float scaleX() const { return sx; }
    float scaleY() const { return sy; }
    void SetScale(float x, float y);
    float rotation() const { return rot; }
    void SetRotation(float degrees);
    float alpha() const { return a; }
    void SetAlpha(float v);
    bool visible() const { return vis; }
    void SetVisible(bool v);
    // Visible, its group (if any) visible, and internal visibility (gear display).
    bool InternalVisible() const;
    bool touchable() const { return touch; }
    void SetTouchable(bool v) { touch = v; }
    bool grayed() const { return gray; }
    virtual void SetGrayed(bool v) { gray = v; }
    int sortingOrder() const { return sorting; }
    void SetSortingOrder(int v);
    // Centre in the parent, optionally keeping the relation to the parent's centre.
    void Center(bool restraint = false);
    void MakeFullScreen();

    GComponent* parent() const { return parentCom; }
    // The object this one is drawn inside: its parent, or the loader showing it.
    GObject* coordParent() const;
    GObject* hostObject = nullptr;  // set by a loader for its content
    GGroup* group() const;
    void SetGroup(GGroup* g);
    // Removes from its parent; the caller takes ownership.
    std::unique_ptr<GObject> RemoveFromParent();
    virtual void Dispose();
    // Marks this object (and what it holds) gone for every Handle.
    virtual void MarkDeadRecursive() { MarkDead(); }
    bool isDisposed() const { return disposed; }
    bool onStage() const;

    // --- coordinates ---
    // Local point (origin at the top-left, unscaled units) to the parent's space and back.
    engine::Vec2 LocalToParent(engine::Vec2 p) const;
    engine::Vec2 ParentToLocal(engine::Vec2 p) const;
    // To and from the root's design space.
    engine::Vec2 LocalToRoot(engine::Vec2 p) const;
    engine::Vec2 RootToLocal(engine::Vec2 p) const;
    // To and from window pixels.
    engine::Vec2 LocalToGlobal(engine::Vec2 p) const;
    engine::Vec2 GlobalToLocal(engine::Vec2 p) const;
    // A point of this object's space in another object's space (nullptr: the root).
    engine::Vec2 TransformPoint(engine::Vec2 p, const GObject* target) const;
    // This object's bounds in the root's space.
    engine::Rect RootBounds() const;
    virtual bool HitTest(engine::Vec2 local) const;

    // --- text and icon (overridden by the kinds that have them) ---
    virtual std::string text() const { return {}; }
    virtual void SetText(const std::string&) {}
    virtual std::string icon() const { return {}; }
    virtual void SetIcon(const std::string&) {}
    virtual engine::Color color() const { return engine::Color::White(); }
    virtual void SetColor(engine::Color) {}

    // --- relations and gears ---
    Relations& relations();
    GearBase* GetGear(GearKind kind) const { return gears[static_cast<int>(kind)].get(); }
    GearBase& EnsureGear(GearKind kind);
    // Re-applies every gear bound to this controller (a page changed).
    void HandleControllerChanged(Controller& c);
    bool gearLocked = false;  // set while a gear applies its value (no recording back)

    // --- tweens of this object (die with it) ---
    GTweener& TweenMove(engine::Vec2 end, float duration);
    GTweener& TweenMoveX(float end, float duration);
    GTweener& TweenMoveY(float end, float duration);
    GTweener& TweenScale(engine::Vec2 end, float duration);
    GTweener& TweenResize(engine::Vec2 end, float duration);
    GTweener& TweenFade(float end, float duration);
    GTweener& TweenRotate(float end, float duration);

    // --- events ---
    EventListener onClick;
    EventListener onTouchBegin;
    EventListener onTouchEnd;
    EventListener onRollOut;
    EventListener onPositionChanged;
    EventListener onSizeChanged;

    // The package item this object was made from, if any.
    const PackageItem* packageItem = nullptr;
    std::string resourceURL() const;

    // Building from package data (the package loader calls these).
    virtual void SetupBeforeAdd(const ObjectDesc& desc);
    virtual void SetupAfterAdd(const ObjectDesc& desc);

    // Drawing (the stage walks the tree). parent maps the parent's space to the root's.
    void Draw(Renderer2D& r, const Affine& parent, float parentAlpha, bool parentGrayed) const;
    // Draws this object's own content in its local space.
    virtual void DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const;
    // Local space → parent space.
    Affine LocalMatrix() const;

    // A click passes through every object from the one touched up to the root; each first
    // handles it itself (buttons switch state, lists select), then its onClick listeners run.
    virtual void OnClicked(EventContext& context) { (void)context; }
    // Lays out what is pending (lists) before positions are read.
    virtual void EnsureLayout() const {}
    // Touch hooks (buttons and lists react to presses).
    virtual void OnPressDown() {}
    virtual void OnPressUp(bool inside) { (void)inside; }

protected:
    friend class GComponent;
    virtual void HandlePositionChanged() {}
    virtual void HandleSizeChanged() {}
    virtual void HandleVisibleChanged() {}
    void UpdateGear(GearKind kind);

    float px = 0, py = 0, w = 0, h = 0;
    float pvx = 0, pvy = 0;
    bool anchor = false;
    float sx = 1, sy = 1, rot = 0, a = 1;
    bool vis = true;
    bool touch = true;
    bool gray = false;
    int sorting = 0;
    bool disposed = false;
    GComponent* parentCom = nullptr;
    engine::Handle<GGroup> groupRef;
    std::unique_ptr<Relations> rel;
    std::array<std::unique_ptr<GearBase>, GearCount> gears;

public:
    bool internalVisible = true;  // cleared by a display gear
};

// Frees disposed objects at the end of the frame.
void FlushDisposed();
void DeferDestroy(std::unique_ptr<GObject> obj);

}  // namespace uikit
