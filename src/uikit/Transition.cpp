/*
 * Plays a timeline of items on a component and its children. The Play variants go through Begin,
 * which sorts the items, resolves their targets and sets the time range; Advance then moves the
 * clock, and ApplyAt fires what the step crossed and writes the values due at the new time. Values
 * are computed from the time alone, while hooks, sounds and nested transitions depend on the step
 * from the previous time and on the fired flags. Callbacks may stop the transition midway, so
 * isPlaying is checked again after they run.
 */
#include "uikit/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "uikit/GComponent.h"
#include "uikit/GRoot.h"

namespace uikit {

Transition::Transition(GComponent& owner, std::string n) : name(std::move(n)), com(owner) {}

GObject* Transition::TargetOf(TransitionItem& item)
{
    if (item.targetName.empty())
        return &com;
    return item.target.Get();
}

void Transition::ResolveTargets()
{
    // ApplyAt relies on time order. The stable sort keeps items of equal time in their listed
    // order, where the later one wins.
    std::stable_sort(items.begin(), items.end(), [](const TransitionItem& a, const TransitionItem& b) { return a.time < b.time; });
    for (auto& item : items)
        if (!item.targetName.empty() && !item.target) {
            // The name is tried before the id. If neither matches, the handle stays empty and
            // ApplyItemValue skips the item.
            GObject* t = com.GetChild(item.targetName);
            if (!t)
                t = com.GetChildById(item.targetName);
            item.target = engine::Handle<GObject>(t);
        }
}

float Transition::totalDuration() const
{
    float total = 0;
    for (auto& item : items) {
        // Repeats come on top of the first pass: time 1, duration 0.5 and repeat 2 end at 2.5. An
        // endless repeat counts as one pass, so the total stays finite.
        float end = item.time + (item.tween ? item.duration * (item.repeat < 0 ? 1 : item.repeat + 1) : 0);
        total = std::max(total, end);
    }
    return total;
}

void Transition::Play(int times, float delay, std::function<void()> done)
{
    Begin(times, delay, false, 0, -1, std::move(done));
}

void Transition::Play(int times, float delay, float startTime, float endTime, std::function<void()> done)
{
    Begin(times, delay, false, startTime, endTime, std::move(done));
}

void Transition::PlayReverse(int times, float delay, std::function<void()> done)
{
    Begin(times, delay, true, 0, -1, std::move(done));
}

void Transition::Begin(int times, float delay, bool reverse, float startTime, float endTime, std::function<void()> done)
{
    // Starting again while playing drops the earlier run without its callback.
    ResolveTargets();
    isPlaying = true;
    isReversed = reverse;
    isPaused = false;
    // Zero plays once. A negative count never reaches zero in Advance, so it loops until Stop.
    remaining = times == 0 ? 1 : times;
    delayLeft = delay;
    rangeStart = std::max(0.0f, startTime);
    // A negative endTime means the full length; a larger one is cut to it.
    rangeEnd = endTime < 0 ? totalDuration() : std::min(endTime, totalDuration());
    elapsed = reverse ? rangeEnd : rangeStart;
    started = false;
    onComplete = std::move(done);
    ResetFired();
    GRoot::RegisterPlaying(com);
    // Without a delay the first frame is applied here, not on the next Advance.
    if (delayLeft <= 0) {
        started = true;
        ApplyAt(elapsed, elapsed, true);
        if (rangeEnd <= rangeStart && isPlaying)
            Advance(0, 0);  // an empty timeline completes at once
    }
}

void Transition::ResetFired()
{
    for (auto& item : items)
        item.fired = item.fired2 = false;
}

void Transition::Stop(bool setToComplete, bool processCallback)
{
    if (!isPlaying)
        return;
    if (setToComplete) {
        double endT = isReversed ? rangeStart : rangeEnd;
        ApplyAt(endT, endT, false);  // no time passes: no hooks fire
    }
    // Cleared only after ApplyAt, whose loop does nothing once isPlaying is false.
    isPlaying = false;
    if (setToComplete) {
        for (auto& item : items)
            if (item.type == TransitionActionType::Transition && !item.fired) {
                if (auto* c = dynamic_cast<GComponent*>(TargetOf(item)))
                    if (auto* t = c->GetTransition(item.text.substr(0, item.text.find(','))))
                        t->Stop(true, false);
            }
    }
    // Moved out before the call, so a callback that plays this transition again keeps the new
    // onComplete.
    auto done = std::move(onComplete);
    onComplete = nullptr;
    if (processCallback && done)
        done();
}

void Transition::Advance(double gameDt, double realDt)
{
    if (!isPlaying || isPaused)
        return;
    // The scale applies to the start delay as well, since both draw on this dt.
    double dt = (ignoreEngineTimeScale ? realDt : gameDt) * timeScale;
    if (!started) {
        delayLeft -= dt;
        if (delayLeft > 0)
            return;
        // Time left over from the delay goes into the timeline: 0.1 of delay and a step of 0.25
        // leave 0.15.
        dt = -delayLeft;
        started = true;
        ApplyAt(elapsed, elapsed, true);
        if (!isPlaying)
            return;
    }
    double prev = elapsed;
    elapsed += isReversed ? -dt : dt;
    bool runEnded = isReversed ? elapsed <= rangeStart : elapsed >= rangeEnd;
    // Overshoot is dropped, so a looping run starts at its exact edge and the last frame shows the
    // exact end values.
    if (runEnded)
        elapsed = isReversed ? rangeStart : rangeEnd;
    ApplyAt(elapsed, prev, false);
    if (!isPlaying || !runEnded)
        return;
    if (remaining > 0)
        --remaining;
    if (remaining != 0) {
        elapsed = isReversed ? rangeEnd : rangeStart;
        // Cleared for the new run; otherwise hooks and sounds would fire in the first run only.
        ResetFired();
        ApplyAt(elapsed, elapsed, true);
        return;
    }
    isPlaying = false;
    auto done = std::move(onComplete);
    onComplete = nullptr;
    if (done)
        done();
}

void Transition::FireAt(TransitionItem& item)
{
    if (item.hook)
        item.hook();
    switch (item.type) {
    case TransitionActionType::Sound:
        GRoot::PlayTransitionSound(item.text);
        break;
    case TransitionActionType::Transition: {
        auto* c = dynamic_cast<GComponent*>(TargetOf(item));
        if (!c)
            break;
        // The text is a name with an optional count: "open,3" plays open three times, "open" once.
        auto comma = item.text.find(',');
        auto* t = c->GetTransition(item.text.substr(0, comma));
        // Starting itself here would re-enter Begin from within its own ApplyAt.
        if (t && t != this) {
            int times = comma == std::string::npos ? 1 : std::atoi(item.text.c_str() + comma + 1);
            if (isReversed)
                t->PlayReverse(times, 0);
            else
                t->Play(times, 0);
        }
        break;
    }
    default: break;
    }
}

void Transition::ApplyAt(double t, double prevT, bool firstFrame)
{
    // Values: for each (target, kind) track, the last item at or before t decides.
    const size_t n = items.size();
    for (size_t i = 0; i < n && isPlaying; ++i) {
        auto& item = items[i];
        const bool isEvent = item.type == TransitionActionType::Sound || item.type == TransitionActionType::Transition;
        // Crossing the item's time fires its hook (and sound or nested transition).
        bool crossed;
        // A forward step covers times after prevT up to and including t, so an item at 0.5 fires
        // in the step from 0.4 to 0.5 and not in the next. In reverse the bounds swap. A first
        // frame has no span, so items exactly at t are matched instead.
        if (!isReversed)
            crossed = firstFrame ? item.time <= t + 1e-6 && item.time >= t - 1e-6 : (item.time > prevT + 1e-9 && item.time <= t + 1e-9);
        else
            crossed = firstFrame ? std::abs(item.time - t) < 1e-6 : (item.time < prevT - 1e-9 && item.time >= t - 1e-9);
        if (crossed && !item.fired) {
            item.fired = true;
            FireAt(item);
            if (!isPlaying)
                return;
        }
        if (item.tween && item.hook2 && !item.fired2) {
            // This is the end of the first pass; repeats don't delay hook2. With time 1, duration
            // 0.5 and repeat 2 it fires at 1.5, though the tween runs to 2.5.
            double endTime = item.time + item.duration;
            bool crossed2 = !isReversed ? endTime > prevT + 1e-9 && endTime <= t + 1e-9 : endTime < prevT - 1e-9 && endTime >= t - 1e-9;
            if (crossed2) {
                item.fired2 = true;
                item.hook2();
            }
        }
        if (isEvent)
            continue;
        // Skips instead of leaving the loop, because in reverse a later item may still be crossed
        // in this step.
        if (item.time > t + 1e-9)
            continue;
        // Is a later item of the same track also at or before t? Then it decides.
        bool superseded = false;
        for (size_t j = i + 1; j < n; ++j) {
            auto& o = items[j];
            if (o.time > t + 1e-9)
                break;
            // A track is one type on one target name; for controllers also the name before the
            // equals sign, so "tab=1" and "tab=2" compete but "side=0" does not.
            if (o.type == item.type && o.targetName == item.targetName &&
                (item.type != TransitionActionType::Controller || o.text.substr(0, o.text.find('=')) == item.text.substr(0, item.text.find('=')))) {
                superseded = true;
                break;
            }
        }
        if (superseded)
            continue;
        if (item.tween) {
            double local = t - item.time;
            // Keeps the division below defined when the duration is zero.
            double d = item.duration > 0 ? item.duration : 1e-6;
            int run = 0;
            if (item.repeat != 0 && local > d) {
                // With d 0.5, repeat 2 and local 1.7, run is 3 and is capped to 2; local becomes
                // 0.7 and p clamps to 1, which holds the end value.
                run = static_cast<int>(local / d);
                if (item.repeat > 0 && run > item.repeat)
                    run = item.repeat;
                local -= run * d;
            }
            float p = static_cast<float>(std::clamp(local / d, 0.0, 1.0));
            // Odd passes run backwards. The flip comes before easing, so the way back retraces the
            // same curve.
            if (item.yoyo && run % 2 == 1)
                p = 1 - p;
            float e = Evaluate(item.ease, p);
            TweenValue v;
            for (int k = 0; k < 4; ++k)
                v[k] = item.start[k] + (item.end[k] - item.start[k]) * e;
            ApplyItemValue(item, v);
        } else {
            // Written on each frame while the item decides its track, so outside changes to that
            // property are overwritten during play.
            ApplyItemValue(item, item.start);
        }
    }
}

void Transition::ApplyItemValue(TransitionItem& item, const TweenValue& v)
{
    GObject* target = TargetOf(item);
    if (!target || target->isDisposed())
        return;
    switch (item.type) {
    case TransitionActionType::XY: target->SetPosition(v.x, v.y); break;
    case TransitionActionType::Size: target->SetSize(v.x, v.y); break;
    case TransitionActionType::Scale: target->SetScale(v.x, v.y); break;
    case TransitionActionType::Pivot: target->SetPivot(v.x, v.y, target->pivotAsAnchor()); break;
    case TransitionActionType::Alpha: target->SetAlpha(v.x); break;
    case TransitionActionType::Rotation: target->SetRotation(v.x); break;
    case TransitionActionType::Visible: target->SetVisible(v.x != 0); break;
    case TransitionActionType::Color: target->SetColor({v.x, v.y, v.z, v.w}); break;
    case TransitionActionType::Controller: {
        auto eq = item.text.find('=');
        auto* c = dynamic_cast<GComponent*>(target);
        if (!c || eq == std::string::npos)
            break;
        if (auto* ctl = c->GetController(item.text.substr(0, eq))) {
            // A negative index leaves the controller on its current page.
            int page = ctl->PageIndex(item.text.substr(eq + 1));
            if (page >= 0)
                ctl->SetSelectedIndex(page);
        }
        break;
    }
    default: break;
    }
}

void Transition::SetValue(const std::string& label, std::initializer_list<float> values)
{
    bool found = false;
    for (auto& item : items) {
        TweenValue* dst = nullptr;
        // Labels may be shared: all matching items are changed. Passing fewer than four values
        // leaves the remaining components as they were.
        if (item.label == label)
            dst = &item.start;
        else if (item.label2 == label)
            dst = &item.end;
        if (!dst)
            continue;
        found = true;
        int k = 0;
        for (float f : values)
            if (k < 4)
                (*dst)[k++] = f;
    }
    if (!found)
        engine::Log::Warning("uikit: transition " + name + " has no label " + label);
}

void Transition::SetHook(const std::string& label, std::function<void()> callback)
{
    for (auto& item : items) {
        if (item.label == label) {
            // Unlike SetValue, only the first item that matches gets the callback.
            item.hook = callback;
            return;
        }
        if (item.label2 == label) {
            item.hook2 = callback;
            return;
        }
    }
    engine::Log::Warning("uikit: transition " + name + " has no label " + label);
}

void Transition::ClearHooks()
{
    for (auto& item : items)
        item.hook = item.hook2 = nullptr;
}

void Transition::SetTarget(const std::string& label, GObject* target)
{
    for (auto& item : items)
        if (item.label == label) {
            item.target = engine::Handle<GObject>(target);
            // The name changes too, because ApplyAt groups tracks by it. A null target leaves it
            // empty, which directs the item at the owning component.
            item.targetName = target ? target->name : std::string();
        }
}

void Transition::OnOwnerAddedToStage()
{
    // A run already under way is not restarted.
    if (autoPlay && !isPlaying)
        Play(autoPlayTimes, autoPlayDelay);
}

void Transition::OnOwnerRemovedFromStage()
{
    // Values stay where they are and the callback is dropped. Without autoPlay the run is left
    // alone.
    if (autoPlay)
        Stop(false, false);
}

}  // namespace uikit
