/*
 * Keeps the UI root on a scene object and runs it each frame. The stage's update fits the root to
 * the window, then feeds it the frame's touches and text; a late hook advances tweens, transitions
 * and button intervals and frees disposed objects; a render hook hands the root to the back end.
 * Touches are converted to root units, hit-tested from front to back and kept as a chain of
 * handles from the touched object upwards, so a handler may dispose objects while the chain is
 * being walked.
 */
#include "uikit/GRoot.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "uikit/GButton.h"
#include "uikit/GImage.h"
#include "uikit/GLoader.h"
#include "uikit/GText.h"

namespace uikit {

namespace {
// A handle rather than a pointer: once the stage is gone it reads as empty, and Instance() makes a
// new root.
engine::Handle<UIStage> currentStage;
}

GRoot::GRoot()
{
    name = "GRoot";
    SetSize(1080, 1920);
}

GRoot::~GRoot()
{
    // Tweens are stopped first, while the objects they move still exist. The flush at the end
    // frees objects that were still waiting for the end of a frame.
    TweenManager::Current().KillAll();
    children.clear();
    FlushDisposed();
}

bool GRoot::HasInstance()
{
    return currentStage.Alive();
}

GRoot& GRoot::Instance()
{
    if (UIStage* s = currentStage.Get())
        return s->root();
    auto& obj = engine::World::Current().CreateObject("UIRoot");
    obj.survivesSceneChange = true;
    UIStage& stage = obj.AddComponent<UIStage>();
    currentStage = engine::Handle<UIStage>(&stage);
    return stage.root();
}

void GRoot::SetContentScaleFactor(int dw, int dh)
{
    designW = dw;
    designH = dh;
    // Uses the last known window size again, so the new design resolution counts at once and not
    // from the next frame.
    ApplyWindowSize(window);
}

void GRoot::ApplyWindowSize(engine::Vec2 px)
{
    window = px;
    float sw = px.x / static_cast<float>(designW), sh = px.y / static_cast<float>(designH);
    // The smaller ratio keeps the whole design inside the window. A 540 × 1200 window gives 0.5
    // and 0.625, so the scale is 0.5 and the root becomes 1080 × 2400.
    scale = std::min(sw, sh);
    // A window without width or height would give a scale of 0 and a division by zero below.
    if (scale <= 0)
        scale = 1;
    float rw = std::round(px.x / scale), rh = std::round(px.y / scale);
    // This runs every frame, so the root is resized, and its children laid out again, only on a
    // real change.
    if (rw != w || rh != h)
        SetSize(rw, rh);
}

engine::Vec2 GRoot::WindowToRoot(engine::Vec2 p) const
{
    return {p.x / scale, p.y / scale};
}

engine::Vec2 GRoot::RootToWindow(engine::Vec2 p) const
{
    return {p.x * scale, p.y * scale};
}

GObject* GRoot::HitIn(const GObject& obj, engine::Vec2 local)
{
    // The check comes before the children are tried, so a hidden or untouchable component takes
    // its whole subtree out of the hit test.
    if (!obj.InternalVisible() || !obj.touchable() || obj.isDisposed())
        return nullptr;
    // Squashed flat (a tile waiting to pop in), an object covers no point: without this every
    // point would map onto its pivot and it would take taps meant for anything on screen.
    if (obj.scaleX() == 0 || obj.scaleY() == 0)
        return nullptr;
    if (auto* com = dynamic_cast<const GComponent*>(&obj)) {
        // Pending layout has to be settled first, or the children would be tested at old
        // positions.
        com->EnsureLayout();
        const auto& kids = com->Children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            const GObject& c = **it;
            if (GObject* hit = HitIn(c, c.ParentToLocal(local)))
                return hit;
        }
        // The component itself is asked only after every child has missed, so the deepest object
        // wins.
        return com->HitTest(local) ? const_cast<GObject*>(&obj) : nullptr;
    }
    if (auto* loader = dynamic_cast<const GLoader*>(&obj)) {
        if (GObject* hit = loader->HitContent(local))
            return hit;
    }
    return obj.HitTest(local) ? const_cast<GObject*>(&obj) : nullptr;
}

GObject* GRoot::HitTestAt(engine::Vec2 p) const
{
    const auto& kids = children;
    // Walked from the end because Render draws the last child on top. The root itself is not a
    // result: a touch on empty space gives nullptr.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (GObject* hit = HitIn(**it, (*it)->ParentToLocal(p)))
            return hit;
    return nullptr;
}

void GRoot::DispatchTouch(int touchId, int phase, engine::Vec2 windowPos)
{
    const engine::Vec2 p = WindowToRoot(windowPos);
    // Follows coordParent, so the chain of an object shown by a loader runs on through that
    // loader. A null hit gives an empty chain.
    auto chainOf = [](GObject* o) {
        std::vector<engine::Handle<GObject>> chain;
        for (; o; o = o->coordParent())
            chain.emplace_back(o);
        return chain;
    };
    auto contains = [](GObject* ancestor, GObject* o) {
        for (; o; o = o->coordParent())
            if (o == ancestor)
                return true;
        return false;
    };
    switch (phase) {
    case 0: {  // began
        // One press at a time: a second finger is ignored until the first one ends.
        if (pressing)
            return;
        GObject* hit = HitTestAt(p);
        pressing = true;
        pressId = touchId;
        pressChain = chainOf(hit);
        pressTarget = engine::Handle<GObject>(hit);
        // A press outside the focused input, or on nothing at all, takes the focus away.
        if (focus && !contains(focus.Get(), hit))
            focus.Reset();
        EventContext c;
        c.initiator = hit;
        c.position = p;
        c.touchId = touchId;
        // Walks a copy, so a handler that dispatches another touch cannot change the list under
        // the loop. Stopping propagation also keeps OnPressDown from the objects further up.
        for (auto& h : std::vector<engine::Handle<GObject>>(pressChain)) {
            if (GObject* o = h.Get()) {
                o->OnPressDown();
                c.sender = o;
                o->onTouchBegin.Call(c);
                if (c.propagationStopped)
                    break;
            }
        }
        break;
    }
    case 1: {  // moved: objects the finger left lose the press
        if (!pressing || touchId != pressId)
            return;
        GObject* hit = HitTestAt(p);
        for (auto& h : pressChain) {
            GObject* o = h.Get();
            // Sliding from a button's label to its background releases the label only, because the
            // button still contains the new hit.
            if (o && !contains(o, hit)) {
                o->OnPressUp(false);
                EventContext c;
                c.sender = o;
                c.position = p;
                o->onRollOut.Call(c);
                // The emptied slot stays empty for the rest of this press: coming back does not
                // restore it, and the object gets neither a touch end nor a click.
                h.Reset();
            }
        }
        break;
    }
    case 2:
    case 3: {  // ended, canceled
        if (!pressing || touchId != pressId)
            return;
        // The press is closed and its chain moved out before any handler runs, so a touch
        // dispatched from a handler is not refused as a second finger.
        pressing = false;
        // A canceled touch hits nothing, so the objects still pressed are released as outside and
        // nobody is clicked.
        GObject* hit = phase == 2 ? HitTestAt(p) : nullptr;
        auto chain = std::move(pressChain);
        pressChain.clear();
        std::vector<engine::Handle<GObject>> clicked;
        for (auto& h : chain) {
            if (GObject* o = h.Get()) {
                bool inside = contains(o, hit);
                o->OnPressUp(inside);
                EventContext c;
                c.sender = o;
                c.position = p;
                o->onTouchEnd.Call(c);
                if (inside)
                    clicked.push_back(h);
            }
        }
        // The chain starts at the touched object, so the front is the deepest one clicked. A
        // touch-end handler may have disposed it, hence the second look through the handle.
        if (tapHook && !clicked.empty())
            if (GObject* tapped = clicked.front().Get())
                tapHook(*tapped, p);
        ClickChain(clicked, pressTarget.Get(), p);
        pressTarget.Reset();
        break;
    }
    default: break;
    }
}

void GRoot::ClickChain(const std::vector<engine::Handle<GObject>>& chain, GObject* initiator, engine::Vec2 pos)
{
    EventContext c;
    c.initiator = initiator;
    c.position = pos;
    for (auto& h : chain) {
        GObject* o = h.Get();
        // A disposed object, or one made untouchable by an earlier handler, takes no click.
        if (!o)
            continue;
        c.sender = o;
        o->OnClicked(c);
        // OnClicked may have disposed the object; its listeners are then skipped, but the objects
        // above it still get the click.
        if (!h.Get())
            continue;
        o->onClick.Call(c);
        if (c.propagationStopped)
            break;
    }
}

void GRoot::SimulateClick(engine::Vec2 rootPoint)
{
    // Converted to window pixels so that the tap takes the same path as a real one. While another
    // finger holds a press, both calls return without effect.
    engine::Vec2 wp = RootToWindow(rootPoint);
    DispatchTouch(9999, 0, wp);
    DispatchTouch(9999, 2, wp);
}

GTextInput* GRoot::focusedInput() const
{
    return focus.Get();
}

void GRoot::SetFocus(GTextInput* input)
{
    focus = engine::Handle<GTextInput>(input);
}

void GRoot::OnTextInput(const std::string& utf8)
{
    if (GTextInput* in = focus.Get()) {
        in->SetComposition({});  // committed text ends the composition
        in->InsertText(utf8);
    }
}

void GRoot::OnComposition(const std::string& utf8)
{
    if (GTextInput* in = focus.Get())
        in->SetComposition(utf8);
}

void GRoot::OnBackspace()
{
    if (GTextInput* in = focus.Get())
        in->Backspace();
}

void GRoot::PlayClickSound(const std::string& n, float volume)
{
    if (!soundEnabled || !soundPlayer)
        return;
    // An empty name means the default sound; if that is empty too, nothing plays.
    const std::string& s = n.empty() ? buttonSound : n;
    if (!s.empty())
        soundPlayer(s, volume * buttonSoundVolume);
}

void GRoot::PlayTransitionSound(const std::string& n)
{
    if (soundEnabled && soundPlayer && !n.empty())
        soundPlayer(n, 1);
}

void GRoot::RegisterPlaying(GComponent& com)
{
    // Checked first because Instance() would create a root just to register with it.
    if (!HasInstance())
        return;
    auto& list = Instance().playing;
    // A second entry would advance the component's transitions twice in a frame.
    for (auto& h : list)
        if (h.Get() == &com)
            return;
    list.emplace_back(&com);
}

void GRoot::RegisterInterval(GButton& b)
{
    Instance().intervals.emplace_back(&b);
}

void GRoot::RegisterNativeGraph(GGraph& g)
{
    Instance().natives.emplace_back(&g);
}

void GRoot::NotifyAddedToStage(GObject& obj)
{
    if (auto* com = dynamic_cast<GComponent*>(&obj)) {
        for (auto& t : com->Transitions())
            t->OnOwnerAddedToStage();
        for (auto& c : com->Children())
            NotifyAddedToStage(*c);
    } else if (auto* l = dynamic_cast<GLoader*>(&obj)) {
        // A loader's component is not among anyone's children, so the walk has to step into it
        // here.
        if (GComponent* c = l->component())
            NotifyAddedToStage(*c);
    }
}

void GRoot::NotifyRemovedFromStage(GObject& obj)
{
    if (auto* com = dynamic_cast<GComponent*>(&obj)) {
        for (auto& t : com->Transitions())
            t->OnOwnerRemovedFromStage();
    }
}

void GRoot::Advance(double gameDt, double realDt)
{
    TweenManager::Current().Update(gameDt, realDt);
    // Transitions of components anywhere (a playing transition registered its owner).
    for (size_t i = 0; i < playing.size(); ++i) {
        // The loop goes by index and reads the size anew each time, because advancing a transition
        // may register another component and grow the list.
        GComponent* c = playing[i].Get();
        if (!c)
            continue;
        c->AdvanceTransitions(gameDt, realDt);
    }
    // Pruned only after the loop, so indexes stay valid in it. A component leaves once none of its
    // transitions plays; RegisterPlaying can put it back.
    std::erase_if(playing, [](const engine::Handle<GComponent>& h) {
        GComponent* c = h.Get();
        if (!c)
            return true;
        return std::none_of(c->Transitions().begin(), c->Transitions().end(), [](const auto& t) { return t->playing(); });
    });
    for (auto& h : intervals)
        if (GButton* b = h.Get())
            b->TickInterval(realDt);
    std::erase_if(intervals, [](const engine::Handle<GButton>& h) { return !h.Get() || !h->intervalRunning(); });
    for (auto& h : natives)
        if (GGraph* g = h.Get())
            g->SyncNative();
    std::erase_if(natives, [](const engine::Handle<GGraph>& h) { return !h.Get() || !h->nativeObject(); });
}

void GRoot::Render(Renderer2D& r, const Affine& base) const
{
    // The children get base directly as their parent matrix; the root's own position and scale are
    // not applied.
    for (auto& c : children)
        c->Draw(r, base, 1, false);
}

// --- UIStage ---

UIStage::UIStage() : rootObj(std::make_unique<GRoot>()) {}

UIStage::~UIStage()
{
    if (lateHook && engine::World::HasCurrent()) {
        // Hooks are removed in OnDestroy; nothing else to do here.
    }
}

void UIStage::Update()
{
    auto& w = world();
    // Comes before the touches, so they are converted with this frame's scale.
    rootObj->ApplyWindowSize(w.input().screenSize);
    // Zero means the hooks are not installed yet, so they are added on the first update only.
    if (lateHook == 0) {
        lateHook = w.AddFrameHook(engine::FramePhase::LateUpdate, [this] {
            auto& c = world().clock();
            rootObj->Advance(c.DeltaTime(), c.UnscaledDeltaTime());
            // Comes after the frame's touches and tweens, whose handlers may still be using an
            // object they have just disposed.
            FlushDisposed();
        });
        renderHook = w.AddFrameHook(engine::FramePhase::Render, [this] {
            if (GRoot::renderHook)
                GRoot::renderHook(*rootObj);
        });
    }
    for (const auto& e : w.input().Events())
        rootObj->DispatchTouch(e.id, static_cast<int>(e.phase), e.position);
    // The platform's text input and IME go to the focused text input.
    for (const auto& t : w.input().TextEvents()) {
        switch (t.kind) {
        case engine::TextEvent::Kind::Text: rootObj->OnTextInput(t.text); break;
        case engine::TextEvent::Kind::Backspace: rootObj->OnBackspace(); break;
        case engine::TextEvent::Kind::Composition: rootObj->OnComposition(t.text); break;
        }
    }
}

void UIStage::OnDestroy()
{
    // Both hooks capture this stage, so they have to go before it does.
    if (lateHook)
        world().RemoveFrameHook(lateHook);
    if (renderHook)
        world().RemoveFrameHook(renderHook);
    lateHook = renderHook = 0;
}

}  // namespace uikit
