// A transition: a named, keyframed animation of a component's children — position, size,
// scale, pivot, alpha, rotation, visibility, colour, a controller page, a sound or a nested
// transition — with eases, labels and hooks. Owned by its component; advanced by the stage.
// Stop() snaps to the end state (or leaves things where they are with setToComplete false).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "uikit/Ease.h"
#include "uikit/Tween.h"

namespace uikit {

class GComponent;
class GObject;

enum class TransitionActionType : int { XY = 0, Size = 1, Scale = 2, Pivot = 3, Alpha = 4, Rotation = 5,
                                        Visible = 6, Color = 7, Controller = 8, Sound = 9, Transition = 10 };

struct TransitionItem {
    float time = 0;
    std::string targetName;  // empty: the component itself
    engine::Handle<GObject> target;
    TransitionActionType type = TransitionActionType::XY;
    bool tween = false;
    float duration = 0;
    EaseType ease = EaseType::QuadOut;
    TweenValue start, end;  // tweened values; keyframes use start
    std::string text;       // controller "name=page", sound name, nested "name" or "name,times"
    std::string label, label2;
    int repeat = 0;
    bool yoyo = false;
    std::function<void()> hook;   // at the item's time (label)
    std::function<void()> hook2;  // at the tween's end (label2)
    bool fired = false;
    bool fired2 = false;
};

class Transition {
public:
    Transition(GComponent& owner, std::string name);

    std::string name;
    GComponent& owner() const { return com; }

    // Plays times times (-1: forever) after delay seconds; onComplete after the last run.
    void Play(std::function<void()> onComplete = {}) { Play(1, 0, std::move(onComplete)); }
    void Play(int times, float delay, std::function<void()> onComplete = {});
    // Plays a stretch of the timeline, [startTime, endTime] (endTime < 0: to the end).
    void Play(int times, float delay, float startTime, float endTime, std::function<void()> onComplete = {});
    void PlayReverse(std::function<void()> onComplete = {}) { PlayReverse(1, 0, std::move(onComplete)); }
    void PlayReverse(int times, float delay, std::function<void()> onComplete = {});
    // setToComplete: put everything at the end state; processCallback: run the completion.
    void Stop(bool setToComplete = true, bool processCallback = false);
    bool playing() const { return isPlaying; }
    bool reversed() const { return isReversed; }
    void ChangePlayTimes(int times) { remaining = times; }
    void SetPaused(bool paused) { isPaused = paused; }
    bool paused() const { return isPaused; }

    // Sets the value(s) of the item labelled label (start value) or label2 (end value).
    void SetValue(const std::string& label, std::initializer_list<float> values);
    void SetHook(const std::string& label, std::function<void()> callback);
    void ClearHooks();
    // Retargets every item aimed at the child named from.
    void SetTarget(const std::string& label, GObject* target);
    float totalDuration() const;
    float timeScale = 1;
    bool ignoreEngineTimeScale = false;

    bool autoPlay = false;
    int autoPlayTimes = 1;
    float autoPlayDelay = 0;

    std::vector<TransitionItem> items;
    void ResolveTargets();
    // Called by the owner each frame while playing.
    void Advance(double gameDt, double realDt);
    // The owner went on stage (auto play) or away.
    void OnOwnerAddedToStage();
    void OnOwnerRemovedFromStage();

private:
    void Begin(int times, float delay, bool reverse, float startTime, float endTime, std::function<void()> onComplete);
    void ApplyAt(double t, double prevT, bool firstFrame);
    void ApplyItemValue(TransitionItem& item, const TweenValue& v);
    void FireAt(TransitionItem& item);
    void ResetFired();
    GObject* TargetOf(TransitionItem& item);

    GComponent& com;
    bool isPlaying = false;
    bool isReversed = false;
    bool isPaused = false;
    int remaining = 0;
    double delayLeft = 0;
    double elapsed = 0;  // position in the timeline
    float rangeStart = 0, rangeEnd = 0;
    bool started = false;
    std::function<void()> onComplete;
};

}  // namespace uikit
