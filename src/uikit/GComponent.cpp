/*
 * Manages a component's children, controllers and transitions, and builds all three from a package
 * description. ConstructFromResource creates controllers first, then the children through NewChild
 * and SetupBeforeAdd, gives the children a second setup pass, adds transitions and ends with the
 * construction hooks. Every insertion goes through AddChildAt and every detachment through
 * RemoveChildAt, which keep the parent link, the display order and the stage notifications in
 * step. The building flag and lastW/lastH decide which size changes reach the children's
 * relations.
 */
#include "uikit/GComponent.h"

#include <algorithm>

#include "engine/Log.h"
#include "uikit/GButton.h"
#include "uikit/GGroup.h"
#include "uikit/GImage.h"
#include "uikit/GList.h"
#include "uikit/GLoader.h"
#include "uikit/GProgressBar.h"
#include "uikit/GRoot.h"
#include "uikit/GText.h"
#include "uikit/Gears.h"
#include "uikit/Relations.h"
#include "uikit/UIObjectFactory.h"
#include "uikit/UIPackage.h"

namespace uikit {

GComponent::GComponent() = default;

GComponent::~GComponent()
{
    // Children first, while this component is still whole.
    children.clear();
}

GObject& GComponent::AddChild(std::unique_ptr<GObject> child)
{
    return AddChildAt(std::move(child), numChildren());
}

GObject& GComponent::AddChildAt(std::unique_ptr<GObject> child, int index)
{
    // Taken before the pointer is moved into the list, because child is empty after that while the
    // object is still needed for the notification and the result.
    GObject& ref = *child;
    // This is only reported: the insertion goes on and the parent link is overwritten.
    if (child->parentCom)
        engine::Log::Error("uikit: " + child->name + " is added while it still has a parent");
    child->parentCom = this;
    index = std::clamp(index, 0, numChildren());
    // Sorting order: a child never goes below one of a higher order.
    if (ref.sortingOrder() != 0 || (!children.empty() && children.back()->sortingOrder() != 0)) {
        // pos stops at the first child of a higher order. With orders 0, 0, 5, a new child of
        // order 0 asked for at index 3 gets pos 2 and lands there, below the 5. A new child of
        // order 5 gets pos 3, whatever index was asked for, because a nonzero order alone decides
        // the place.
        int pos = 0;
        while (pos < numChildren() && children[pos]->sortingOrder() <= ref.sortingOrder())
            ++pos;
        index = std::min(index, pos);
        if (ref.sortingOrder() != 0)
            index = pos;
    }
    children.insert(children.begin() + index, std::move(child));
    OnChildrenChanged();
    if (ref.onStage())
        GRoot::NotifyAddedToStage(ref);
    return ref;
}

std::unique_ptr<GObject> GComponent::RemoveChild(GObject& child)
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == &child)
            return RemoveChildAt(static_cast<int>(i));
    return nullptr;
}

std::unique_ptr<GObject> GComponent::RemoveChildAt(int index)
{
    if (index < 0 || index >= numChildren())
        return nullptr;
    // Remembered before the child is detached, so that only a child that really was on stage is
    // reported as leaving it. The notification itself comes last, when the list and the parent
    // link are already up to date.
    bool wasOnStage = children[index]->onStage();
    auto out = std::move(children[index]);
    children.erase(children.begin() + index);
    out->parentCom = nullptr;
    OnChildrenChanged();
    if (wasOnStage)
        GRoot::NotifyRemovedFromStage(*out);
    return out;
}

void GComponent::RemoveChildren(int begin, int end, bool dispose)
{
    // A negative or too large end means up to the last child. Going from back to front keeps the
    // remaining indexes valid: with three children and the defaults, 2, 1 and 0 are removed in
    // turn.
    if (end < 0 || end > numChildren())
        end = numChildren();
    for (int i = end - 1; i >= begin; --i) {
        auto c = RemoveChildAt(i);
        // Both branches pass ownership to DeferDestroy, so the child isn't deleted on the spot
        // when c goes out of scope; the flag only decides whether Dispose is called first.
        if (dispose && c) {
            c->Dispose();
            DeferDestroy(std::move(c));
        } else if (c) {
            DeferDestroy(std::move(c));
        }
    }
}

GObject* GComponent::GetChildAt(int index) const
{
    return index >= 0 && index < numChildren() ? children[index].get() : nullptr;
}

GObject* GComponent::GetChild(const std::string& childName) const
{
    for (auto& c : children)
        if (c->name == childName)
            return c.get();
    return nullptr;
}

GObject* GComponent::GetChildById(const std::string& childId) const
{
    for (auto& c : children)
        if (c->id == childId)
            return c.get();
    return nullptr;
}

GObject* GComponent::GetChildByPath(const std::string& path) const
{
    const GComponent* cur = this;
    GObject* found = nullptr;
    size_t start = 0;
    // The <= lets an empty path, or the rest after a trailing '.', be looked up as an empty name.
    // "Main." therefore doesn't simply return Main.
    while (start <= path.size()) {
        auto dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!cur)
            return nullptr;
        found = cur->GetChild(part);
        if (!found)
            return nullptr;
        if (dot == std::string::npos)
            return found;
        // For "Main.CloseBtn", Main becomes the place to search for CloseBtn. A loader is entered
        // through the component it holds; for any other kind of object cur stays null and the next
        // round returns nullptr.
        cur = dynamic_cast<GComponent*>(found);
        if (!cur)
            if (auto* l = dynamic_cast<GLoader*>(found))
                cur = l->component();
        start = dot + 1;
    }
    return found;
}

int GComponent::GetChildIndex(const GObject& child) const
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == &child)
            return static_cast<int>(i);
    return -1;
}

void GComponent::SetChildIndex(GObject& child, int index)
{
    int cur = GetChildIndex(child);
    if (cur < 0)
        return;
    index = std::clamp(index, 0, numChildren() - 1);
    if (cur == index)
        return;
    // The index counts positions after the child has been taken out: moving A to 2 in A, B, C
    // leaves B, C and then gives B, C, A.
    auto ptr = std::move(children[cur]);
    children.erase(children.begin() + cur);
    children.insert(children.begin() + index, std::move(ptr));
}

bool GComponent::IsAncestorOf(const GObject* obj) const
{
    // The walk begins at the object's parent, so a component is not its own ancestor, and a null
    // obj gives false.
    for (const GObject* o = obj ? obj->coordParent() : nullptr; o; o = o->coordParent())
        if (o == this)
            return true;
    return false;
}

void GComponent::SortChildren()
{
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a->sortingOrder() < b->sortingOrder(); });
}

Controller& GComponent::AddController(std::string n, std::vector<std::string> pages, int selected)
{
    // Held by pointer, so the returned reference stays valid when more controllers are added and
    // the vector grows.
    controllers.push_back(std::make_unique<Controller>(*this, std::move(n), std::move(pages), selected));
    return *controllers.back();
}

Controller* GComponent::GetController(const std::string& n) const
{
    for (auto& c : controllers)
        if (c->name == n)
            return c.get();
    return nullptr;
}

Controller* GComponent::GetControllerAt(int index) const
{
    return index >= 0 && index < static_cast<int>(controllers.size()) ? controllers[index].get() : nullptr;
}

void GComponent::ApplyController(Controller& c)
{
    // The double bound covers handlers that change the list: children beyond the first n wait for
    // a later change, and a shortened list is not read past its end.
    const size_t n = children.size();
    for (size_t i = 0; i < n && i < children.size(); ++i)
        children[i]->HandleControllerChanged(c);
}

Transition& GComponent::AddTransition(std::string n)
{
    transitions.push_back(std::make_unique<Transition>(*this, std::move(n)));
    return *transitions.back();
}

Transition* GComponent::GetTransition(const std::string& n) const
{
    for (auto& t : transitions)
        if (t->name == n)
            return t.get();
    return nullptr;
}

void GComponent::AdvanceTransitions(double gameDt, double realDt)
{
    for (size_t i = 0; i < transitions.size(); ++i)
        if (transitions[i]->playing())
            transitions[i]->Advance(gameDt, realDt);
}

void GComponent::Dispose()
{
    if (disposed)
        return;
    for (auto& t : transitions)
        t->Stop(false, false);
    // Children are marked dead without a call to their own Dispose, and they stay in the list,
    // still owned by this component. Those already disposed are skipped, and tweens on each direct
    // child marked here are killed.
    for (auto& c : children)
        if (!c->isDisposed()) {
            c->disposed = true;
            GTween::Kill(c.get());
            c->MarkDeadRecursive();
        }
    GObject::Dispose();
}

bool GComponent::HitTest(engine::Vec2 local) const
{
    return opaque && GObject::HitTest(local);
}

void GComponent::DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const
{
    for (auto& c : children)
        c->Draw(r, m, alpha, grayed);
}

void GComponent::MarkDeadRecursive()
{
    for (auto& c : children) {
        c->disposed = true;
        c->MarkDeadRecursive();
    }
    MarkDead();
}

void GComponent::SetGrayed(bool v)
{
    GObject::SetGrayed(v);
}

void GComponent::HandleSizeChanged()
{
    // While building, the size is only recorded. Otherwise the step from 0 to the design size
    // would count as a resize and could move children through their relations.
    if (building) {
        lastW = w;
        lastH = h;
        return;
    }
    // The last size is updated before the children are told, so a resize raised meanwhile measures
    // from the new size instead of counting this step twice. Going from 100 to 150 wide passes on
    // dw = 50.
    float dw = w - lastW, dh = h - lastH;
    lastW = w;
    lastH = h;
    if (dw == 0 && dh == 0)
        return;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->rel && !children[i]->rel->Empty())
            children[i]->rel->OnParentResized(dw, dh);
}

void GComponent::SetupBeforeAdd(const ObjectDesc& desc)
{
    GObject::SetupBeforeAdd(desc);
    if (packageItem)
        sourceSize = {packageItem->width, packageItem->height};
    // Only attributes that are present get applied; a missing one leaves what the component
    // already has.
    const auto& a = desc.attrs;
    if (a.Has("title"))
        SetText(a.Get("title"));
    if (a.Has("icon"))
        SetIcon(a.Get("icon"));
    if (auto* b = dynamic_cast<GButton*>(this); b && a.Has("selected"))
        b->SetSelected(a.Bool("selected"));
    if (auto* p = dynamic_cast<GProgressBar*>(this)) {
        // The maximum goes first, so that the value is set with the new range in place.
        if (a.Has("max"))
            p->SetMax(a.Float("max"));
        if (a.Has("value"))
            p->SetValue(a.Float("value"));
    }
    // pages="state=1,button=down"
    std::string pages = a.Get("pages");
    // "state=1,button=down" is cut at the comma; the first part passes "1" to PageIndex of the
    // controller named "state". A part without '=', an unknown controller or an unknown page is
    // skipped, and the others still apply.
    size_t start = 0;
    while (start < pages.size()) {
        auto comma = pages.find(',', start);
        std::string part = pages.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        auto eq = part.find('=');
        if (eq != std::string::npos)
            if (Controller* c = GetController(part.substr(0, eq))) {
                int i = c->PageIndex(part.substr(eq + 1));
                if (i >= 0)
                    c->SetSelectedIndex(i);
            }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

namespace {
std::unique_ptr<GObject> NewChild(const ObjectDesc& desc, const UIPackage* pkgOwner)
{
    const std::string& tag = desc.tag;
    if (tag == "image")
        return std::make_unique<GImage>();
    if (tag == "graph")
        return std::make_unique<GGraph>();
    if (tag == "text")
        return std::make_unique<GTextField>();
    if (tag == "richtext")
        return std::make_unique<GRichTextField>();
    if (tag == "input")
        return std::make_unique<GTextInput>();
    if (tag == "loader")
        return std::make_unique<GLoader>();
    if (tag == "group")
        return std::make_unique<GGroup>();
    if (tag == "list")
        return std::make_unique<GList>();
    if (tag == "component") {
        std::string pkgName = desc.attrs.Get("pkg");
        // Without a "pkg" attribute the source is looked up in the package that owns the component
        // being built.
        const UIPackage* p = pkgName.empty() ? pkgOwner : UIPackage::GetByName(pkgName);
        const PackageItem* item = p ? p->GetItemByName(desc.attrs.Get("src")) : nullptr;
        if (!item || item->type != pkg::ItemType::Component) {
            engine::Log::Error("uikit: " + desc.attrs.file + ":" + std::to_string(desc.line) + ": cannot create \"" +
                               desc.attrs.Get("src") + "\"" + (p ? "" : " (package " + pkgName + " is not loaded)"));
            // An empty component stands in for the missing one, so construction goes on and this
            // entry still has an object for the second setup pass.
            return std::make_unique<GComponent>();
        }
        return UIPackage::CreateFromItem(*item);
    }
    // A tag that matches none of the above still gives a plain object rather than null, since the
    // caller uses the result unchecked.
    return std::make_unique<GObject>();
}
}  // namespace

void GComponent::ConstructFromResource()
{
    if (!packageItem || !packageItem->desc)
        return;
    const pkg::ItemDesc& s = *packageItem->desc;
    building = true;
    SetSize(s.width, s.height);
    sourceSize = initSize = {s.width, s.height};
    // Buttons take touches on their whole rectangle unless the description says otherwise; other
    // components have to ask for it.
    opaque = s.component.Bool("opaque", s.extension == pkg::Extension::Button);
    if (s.component.Has("pivot")) {
        auto [ppx, ppy] = s.component.Pair("pivot");
        SetPivot(ppx, ppy, s.component.Bool("anchor"));
    }
    for (auto& cs : s.controllers)
        AddController(cs.name, cs.pages, cs.selected);
    // AddChild may place a child by its sorting order, so children[i] need not belong to
    // s.children[i]. This list keeps the description's order for the second pass.
    std::vector<GObject*> made;
    made.reserve(s.children.size());
    for (auto& cs : s.children) {
        auto child = NewChild(cs, packageItem->owner);
        // Images and loaders resolve item names in this component's package.
        if (cs.tag == "image" || cs.tag == "loader")
            child->packageItem = packageItem;
        if (cs.tag == "list")
            static_cast<GList*>(child.get())->ownerItem = packageItem;
        child->SetupBeforeAdd(cs);
        // A loader has the item only for the duration of SetupBeforeAdd, while an image keeps it.
        if (cs.tag == "loader")
            child->packageItem = nullptr;
        GObject& ref = AddChild(std::move(child));
        made.push_back(&ref);
    }
    // Runs when all siblings are in place, so a child's setup can refer to one that is described
    // after it.
    for (size_t i = 0; i < s.children.size(); ++i)
        made[i]->SetupAfterAdd(s.children[i]);
    for (auto& ts : s.transitions) {
        Transition& t = AddTransition(ts.name);
        t.autoPlay = ts.autoPlay;
        t.autoPlayTimes = ts.autoPlayTimes;
        t.autoPlayDelay = ts.autoPlayDelay;
        for (auto& is : ts.items) {
            TransitionItem it;
            it.time = is.time;
            it.targetName = is.target;
            static const std::map<std::string, TransitionActionType> types = {
                {"xy", TransitionActionType::XY}, {"size", TransitionActionType::Size},
                {"scale", TransitionActionType::Scale}, {"pivot", TransitionActionType::Pivot},
                {"alpha", TransitionActionType::Alpha}, {"rotation", TransitionActionType::Rotation},
                {"visible", TransitionActionType::Visible}, {"color", TransitionActionType::Color},
                {"controller", TransitionActionType::Controller}, {"sound", TransitionActionType::Sound},
                {"transition", TransitionActionType::Transition}};
            // at() throws std::out_of_range for a type name that isn't in the table, so a new
            // action type needs an entry there as well as a matching case in parse if its value
            // isn't plain text.
            it.type = types.at(is.type);
            // The one number is both switch and duration: 0.3 makes a tween lasting 0.3 that reads
            // from and to, while 0 makes an item that reads only value.
            it.tween = is.tween > 0;
            it.duration = is.tween;
            ParseEase(is.ease, it.ease);
            it.label = is.label;
            it.label2 = is.label2;
            it.repeat = is.repeat;
            it.yoyo = is.yoyo;
            // Packs each kind of value into the same four floats: pairs use x and y, alpha and
            // rotation use x, visible becomes 1 or 0 in x, and a color fills all four.
            auto parse = [&](const std::string& v, TweenValue& out) {
                float a = 0, b = 0;
                uint32_t c = 0;
                bool bl = false;
                switch (it.type) {
                case TransitionActionType::XY:
                case TransitionActionType::Size:
                case TransitionActionType::Scale:
                case TransitionActionType::Pivot:
                    pkg::ParsePair(v, a, b);
                    out.x = a;
                    out.y = b;
                    break;
                case TransitionActionType::Alpha:
                case TransitionActionType::Rotation:
                    pkg::ParseFloat(v, out.x);
                    break;
                case TransitionActionType::Visible:
                    pkg::ParseBool(v, bl);
                    out.x = bl ? 1.0f : 0.0f;
                    break;
                case TransitionActionType::Color: {
                    pkg::ParseColor(v, c);
                    auto col = ColorFromRgba(c);
                    out = {col.r, col.g, col.b, col.a};
                    break;
                }
                // Controller, sound and transition items keep their raw text on the item itself
                // and leave out untouched.
                default: it.text = v; break;
                }
            };
            if (it.tween) {
                parse(is.from, it.start);
                parse(is.to, it.end);
            } else {
                parse(is.value, it.start);
            }
            t.items.push_back(std::move(it));
        }
        // Done after the items are filled in and the children exist, because targets are given by
        // name.
        t.ResolveTargets();
    }
    // From here on resizes reach the children, measured from the size the component has now.
    building = false;
    lastW = w;
    lastH = h;
    // The hooks come last because they rely on the finished parts: a button, for example, looks up
    // its "title" child and "button" controller here.
    ConstructExtension();
    OnConstruct();
}

}  // namespace uikit
