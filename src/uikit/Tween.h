// Tweens: a value of up to four floats moved from a start to an end over a duration with an
// ease, on game time or real time, after a delay, with update and completion callbacks.
// Ownership: the tween manager owns every tweener; callers keep the returned reference only
// while configuring it (chain the setters right away) or a TweenHandle to ask about it later.
// A tweener bound to a target object dies with the target (killed, no completion call).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "uikit/Ease.h"

namespace uikit {

class GObject;

struct TweenValue {
    float x = 0, y = 0, z = 0, w = 0;
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

enum class TweenProp : int { None = 0, X = 1, Y = 2, XY = 3, Width = 4, Height = 5, Size = 6, ScaleX = 7,
                             ScaleY = 8, Scale = 9, Rotation = 10, Alpha = 11, ProgressValue = 12 };

class GTweener {
public:
    GTweener& SetDelay(float seconds) { delay = seconds; return *this; }
    GTweener& SetDuration(float seconds) { duration = seconds; return *this; }
    GTweener& SetEase(EaseType e) { ease = e; return *this; }
    // Repeat count (-1: forever); yoyo plays every other run backwards.
    GTweener& SetRepeat(int times, bool yoyo = false) { repeat = times; this->yoyo = yoyo; return *this; }
    // Real (unscaled) time instead of game time.
    GTweener& SetIgnoreEngineTimeScale(bool v) { ignoreTimeScale = v; return *this; }
    GTweener& SetTarget(GObject* target, TweenProp prop = TweenProp::None);
    GTweener& SetUserData(int64_t v) { userData = v; return *this; }
    GTweener& OnUpdate(std::function<void(GTweener&)> f) { onUpdate = std::move(f); return *this; }
    GTweener& OnComplete(std::function<void()> f) { onComplete = std::move(f); return *this; }
    GTweener& OnComplete(std::function<void(GTweener&)> f) { onCompleteT = std::move(f); return *this; }

    const TweenValue& Value() const { return value; }
    const TweenValue& StartValue() const { return start; }
    const TweenValue& EndValue() const { return end; }
    float Normalized() const { return normalized; }
    GObject* Target() const;
    int64_t UserData() const { return userData; }
    bool Completed() const { return done; }
    // Stops it; with complete, jumps to the end value and runs the completion callback.
    void Kill(bool complete = false);

private:
    friend class GTween;
    friend class TweenManager;
    friend class TweenHandle;
    void Update(double gameDt, double realDt);
    void Apply();
    void Finish();

    TweenValue start, end, value;
    int valueSize = 1;
    float delay = 0, duration = 0;
    double elapsed = 0;
    EaseType ease = EaseType::QuadOut;
    int repeat = 0;
    bool yoyo = false;
    bool ignoreTimeScale = false;
    bool hasTarget = false;
    engine::Handle<GObject> target;
    TweenProp prop = TweenProp::None;
    int64_t userData = 0;
    float normalized = 0;
    bool killed = false;
    bool done = false;
    std::function<void(GTweener&)> onUpdate;
    std::function<void()> onComplete;
    std::function<void(GTweener&)> onCompleteT;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// Asks about a tweener after configuring it.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(GTweener& t);
    bool Running() const { return alive && *alive; }
    GTweener* Get() const { return Running() ? ptr : nullptr; }
    void Kill(bool complete = false) const
    {
        if (auto* t = Get())
            t->Kill(complete);
    }

private:
    GTweener* ptr = nullptr;
    std::shared_ptr<bool> alive;
};

class GTween {
public:
    static GTweener& To(float start, float end, float duration);
    static GTweener& To(TweenValue start, TweenValue end, float duration, int size);
    // Calls the completion callback after the delay (a timer).
    static GTweener& DelayedCall(float delay);
    static bool IsTweening(const GObject* target, TweenProp prop = TweenProp::None);
    static void Kill(const GObject* target, bool complete = false, TweenProp prop = TweenProp::None);
};

// Advances every tweener; the UI stage calls Update once per frame.
class TweenManager {
public:
    static TweenManager& Current();
    GTweener& Create();
    void Update(double gameDt, double realDt);
    void KillAll();
    size_t ActiveCount() const;

private:
    friend class GTween;
    std::vector<std::unique_ptr<GTweener>> active;
    std::vector<std::unique_ptr<GTweener>> pending;
    std::vector<std::unique_ptr<GTweener>> spare;
    bool updating = false;
};

}  // namespace uikit
