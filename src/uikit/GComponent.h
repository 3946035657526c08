// A component: a UI object with children in display order, controllers and transitions.
// Owns its children, controllers and transitions. Children are looked up by name (the first
// with that name); a child's sorting order keeps it above children of a lower order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uikit/Controller.h"
#include "uikit/GObject.h"
#include "uikit/Transition.h"

namespace uikit {

class GComponent : public GObject {
public:
    GComponent();
    ~GComponent() override;
    ObjectKind Kind() const override { return ObjectKind::Component; }

    // --- children ---
    GObject& AddChild(std::unique_ptr<GObject> child);
    GObject& AddChildAt(std::unique_ptr<GObject> child, int index);
    template <class T>
    T& AddChild(std::unique_ptr<T> child)
    {
        T* raw = child.get();
        AddChild(std::unique_ptr<GObject>(std::move(child)));
        return *raw;
    }
    // Detaches a child; the caller takes ownership.
    std::unique_ptr<GObject> RemoveChild(GObject& child);
    std::unique_ptr<GObject> RemoveChildAt(int index);
    // Disposes every child (or those in [begin, end)).
    void RemoveChildren(int begin = 0, int end = -1, bool dispose = true);
    GObject* GetChildAt(int index) const;
    // The first child with this name, or nullptr.
    GObject* GetChild(const std::string& name) const;
    GObject* GetChildById(const std::string& id) const;
    // Child by a path of names separated by '.' ("Main.CloseBtn").
    GObject* GetChildByPath(const std::string& path) const;
    template <class T>
    T* GetChildAs(const std::string& name) const
    {
        return dynamic_cast<T*>(GetChild(name));
    }
    int GetChildIndex(const GObject& child) const;
    void SetChildIndex(GObject& child, int index);
    int numChildren() const { return static_cast<int>(children.size()); }
    bool IsAncestorOf(const GObject* obj) const;
    const std::vector<std::unique_ptr<GObject>>& Children() const { return children; }

    // --- controllers ---
    Controller& AddController(std::string name, std::vector<std::string> pages, int selected = 0);
    Controller* GetController(const std::string& name) const;
    Controller* GetControllerAt(int index) const;
    const std::vector<std::unique_ptr<Controller>>& Controllers() const { return controllers; }
    // A page changed: children's gears follow.
    virtual void ApplyController(Controller& c);

    // --- transitions ---
    Transition& AddTransition(std::string name);
    Transition* GetTransition(const std::string& name) const;
    const std::vector<std::unique_ptr<Transition>>& Transitions() const { return transitions; }

    // Touches hit the component's whole rectangle (not just its children).
    bool opaque = false;
    // Kept for the package's batching switch; drawing is batched by the renderer anyway.
    bool fairyBatching = false;

    void Dispose() override;
    void MarkDeadRecursive() override;
    bool HitTest(engine::Vec2 local) const override;
    void DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const override;
    void SetGrayed(bool v) override;

    // A child instance's own settings: title, icon, selected, value, max, controller pages.
    void SetupBeforeAdd(const ObjectDesc& desc) override;

    // Builds the component from its package item (children, controllers, transitions),
    // then calls ConstructExtension and OnConstruct.
    void ConstructFromResource();
    // Extensions (button, progress bar) read their settings here.
    virtual void ConstructExtension() {}
    // After construction: bindings fetch their members here.
    virtual void OnConstruct() {}

    // Called by the stage when this component is on stage, every frame (transitions).
    void AdvanceTransitions(double gameDt, double realDt);

    // Children sorted by their sorting order (stable), after a change of order.
    void SortChildren();

    // Notified by its children.
    void ChildSortingChanged() { SortChildren(); }

protected:
    void HandleSizeChanged() override;
    // A child was added or removed.
    virtual void OnChildrenChanged() {}
    std::vector<std::unique_ptr<GObject>> children;
    std::vector<std::unique_ptr<Controller>> controllers;
    std::vector<std::unique_ptr<Transition>> transitions;
    float lastW = 0, lastH = 0;
    bool building = false;
};

}  // namespace uikit
