/*
 * Moves values over time and writes them to UI objects or hands them to callbacks. GTween::To
 * takes a tweener from the manager and returns it for chained setup; the manager's Update then
 * steps it until it finishes or is killed. A step turns elapsed time into a run and a fraction,
 * eases it, blends start and end, applies the result and reports it. Ended tweeners are swept
 * after the pass and may be reused, so references must not be kept past setup.
 */
#include "uikit/Tween.h"

#include <algorithm>

#include "uikit/GObject.h"
#include "uikit/GProgressBar.h"

namespace uikit {

GTweener& GTweener::SetTarget(GObject* t, TweenProp p)
{
    target = engine::Handle<GObject>(t);
    // A null target makes this a free tweener, which Update doesn't drop as one whose target has
    // died.
    hasTarget = t != nullptr;
    prop = p;
    return *this;
}

GObject* GTweener::Target() const
{
    return target.Get();
}

void GTweener::Kill(bool complete)
{
    if (killed)
        return;
    if (complete && !done) {
        value = end;
        normalized = 1;
        Apply();
        // Set before Finish, so a Kill from inside a callback returns at once.
        killed = true;
        Finish();
        return;
    }
    killed = true;
}

void GTweener::Apply()
{
    GObject* t = target.Get();
    if (!t)
        return;
    switch (prop) {
    case TweenProp::None: break;
    case TweenProp::X: t->SetX(value.x); break;
    case TweenProp::Y: t->SetY(value.x); break;
    case TweenProp::XY: t->SetPosition(value.x, value.y); break;
    case TweenProp::Width: t->SetWidth(value.x); break;
    case TweenProp::Height: t->SetHeight(value.x); break;
    case TweenProp::Size: t->SetSize(value.x, value.y); break;
    // The other axis is read back each step, so ScaleX and ScaleY tweens can run together on one
    // object.
    case TweenProp::ScaleX: t->SetScale(value.x, t->scaleY()); break;
    case TweenProp::ScaleY: t->SetScale(t->scaleX(), value.x); break;
    case TweenProp::Scale: t->SetScale(value.x, value.y); break;
    case TweenProp::Rotation: t->SetRotation(value.x); break;
    case TweenProp::Alpha: t->SetAlpha(value.x); break;
    case TweenProp::ProgressValue:
        if (auto* p = dynamic_cast<GProgressBar*>(t))
            p->Update(value.x);
        break;
    }
}

void GTweener::Finish()
{
    // Cleared before the callbacks, so a TweenHandle asked from inside one already says it isn't
    // running.
    done = true;
    *alive = false;
    if (onUpdate)
        onUpdate(*this);
    // Moved out first, so a completion callback runs at most once.
    auto c1 = std::move(onComplete);
    auto c2 = std::move(onCompleteT);
    onComplete = nullptr;
    onCompleteT = nullptr;
    if (c1)
        c1();
    if (c2)
        c2(*this);
}

void GTweener::Update(double gameDt, double realDt)
{
    if (killed || done)
        return;
    if (hasTarget && !target.Get()) {
        killed = true;  // the target is gone: no completion
        return;
    }
    elapsed += ignoreTimeScale ? realDt : gameDt;
    double t = elapsed - delay;
    if (t < 0)
        return;
    double d = duration > 0 ? duration : 0;
    bool finished = false;
    double local = t;
    bool backwards = false;
    if (d <= 0) {
        finished = true;
        local = 0;
    } else if (repeat != 0) {
        // repeat counts runs after the first. With d = 2 and repeat = 1, t = 3 is run 1 at local
        // 1; t = 4 gives run 2, past repeat, so the tween ends at the full length of run 1. With
        // -1 the test never passes.
        int run = static_cast<int>(t / d);
        if (repeat > 0 && run > repeat) {
            finished = true;
            run = repeat;
            local = d;
        } else {
            local = t - run * d;
        }
        backwards = yoyo && run % 2 == 1;
    } else if (t >= d) {
        finished = true;
        local = d;
    }
    float p = d > 0 ? static_cast<float>(std::clamp(local / d, 0.0, 1.0)) : 1.0f;
    if (backwards)
        p = 1 - p;
    // An odd repeat with yoyo ends on a backwards run, so p stays 0, the start; other endings land
    // on 1.
    if (finished && !(repeat > 0 && yoyo && repeat % 2 == 1))
        p = 1;
    normalized = Evaluate(ease, p);
    for (int i = 0; i < 4; ++i)
        value[i] = start[i] + (end[i] - start[i]) * normalized;
    Apply();
    if (finished) {
        killed = true;
        Finish();
        return;
    }
    if (onUpdate)
        onUpdate(*this);
}

TweenHandle::TweenHandle(GTweener& t) : ptr(&t), alive(t.alive) {}

TweenManager& TweenManager::Current()
{
    static TweenManager manager;
    return manager;
}

GTweener& TweenManager::Create()
{
    std::unique_ptr<GTweener> t;
    if (!spare.empty()) {
        t = std::move(spare.back());
        spare.pop_back();
        *t = GTweener();
    } else {
        t = std::make_unique<GTweener>();
    }
    // While Update loops over active, new tweeners wait in pending, since growing active could
    // move it under the loop; they first advance on the next Update.
    GTweener& ref = *t;
    (updating ? pending : active).push_back(std::move(t));
    return ref;
}

void TweenManager::Update(double gameDt, double realDt)
{
    updating = true;
    for (size_t i = 0; i < active.size(); ++i)
        active[i]->Update(gameDt, realDt);
    updating = false;
    for (auto& t : active)
        if (t->killed || t->done) {
            // Either branch leaves a null slot, which the erase below removes.
            if (spare.size() < 256)
                spare.push_back(std::move(t));
            else
                t.reset();
        }
    std::erase_if(active, [](const std::unique_ptr<GTweener>& t) { return !t; });
    for (auto& t : pending)
        active.push_back(std::move(t));
    pending.clear();
}

void TweenManager::KillAll()
{
    for (auto& t : active)
        t->killed = true, *t->alive = false;
    for (auto& t : pending)
        t->killed = true, *t->alive = false;
    active.clear();
    pending.clear();
}

size_t TweenManager::ActiveCount() const
{
    size_t n = 0;
    for (auto& t : active)
        n += !t->killed && !t->done;
    return n + pending.size();
}

GTweener& GTween::To(float s, float e, float duration)
{
    return To({s, 0, 0, 0}, {e, 0, 0, 0}, duration, 1);
}

GTweener& GTween::To(TweenValue s, TweenValue e, float duration, int size)
{
    GTweener& t = TweenManager::Current().Create();
    t.start = s;
    t.end = e;
    t.value = s;
    t.valueSize = size;
    t.duration = duration;
    return t;
}

GTweener& GTween::DelayedCall(float d)
{
    // With no duration it finishes on the first Update at or past the delay, which makes it a
    // timer.
    GTweener& t = To(0, 1, 0);
    t.SetDelay(d);
    return t;
}

bool GTween::IsTweening(const GObject* target, TweenProp prop)
{
    auto& m = TweenManager::Current();
    auto match = [&](const std::unique_ptr<GTweener>& t) {
        // TweenProp::None matches whatever property is tweened.
        return !t->killed && !t->done && t->hasTarget && t->target.Get() == target &&
               (prop == TweenProp::None || t->prop == prop);
    };
    return std::any_of(m.active.begin(), m.active.end(), match) || std::any_of(m.pending.begin(), m.pending.end(), match);
}

void GTween::Kill(const GObject* target, bool complete, TweenProp prop)
{
    auto& m = TweenManager::Current();
    auto kill = [&](std::vector<std::unique_ptr<GTweener>>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            auto& t = list[i];
            if (!t->killed && !t->done && t->hasTarget && (t->target.Get() == target || !t->target.Get()) &&
                (prop == TweenProp::None || t->prop == prop)) {
                if (t->target.Get() == target)
                    t->Kill(complete);
                *t->alive = false;
            }
        }
    };
    kill(m.active);
    kill(m.pending);
}

}  // namespace uikit
