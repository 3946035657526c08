// The burst effect: objects scatter from a point, pause, then fly one after another to a
// target, which pulses as each arrives. A group of flyers runs as a copy of a group template
// under the effect; the copy is destroyed when its last flyer has arrived. Everything runs
// on game time with the toolkit's eases and ends with the objects. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "uikit/Ease.h"

struct ExplodeOutAndFlyConfig {
    float spawnInterval = 0;
    engine::Vec2 radiusRange{0, 2};
    engine::Vec2 angleRange{0, 360};  // degrees
    float explodeOutDuration = 0.5f;
    uikit::EaseType explodeEase = uikit::EaseType::Linear;
    float explodeOutPauseDuration = 0;
    float explodeOutPauseInterval = 0;
    float flyDuration = 0.3f;
    float flyInterval = 0.1f;
    uikit::EaseType flyEase = uikit::EaseType::SineIn;
    bool scaleTarget = true;
    float scaleDuration = 0.1f;
};

// One flyer: scatter, stop, fly to the target while scaling to 1, then report.
class ExplodeOutAndFlyObject : public engine::Component {
public:
    engine::Handle<engine::GameObject> gaExplodeOutEffect, gaFlyEffect;  // optional children
    void ExplodeOutAndFly(engine::Vec2 radiusRange, engine::Vec2 angleRange, float explodeDuration,
                          uikit::EaseType explodeEase, float stopDuration, engine::Vec3 targetPos, float flyDuration,
                          uikit::EaseType flyEase, std::function<void()> onMoveEnd);

private:
    engine::Routine Run(engine::Vec3 scatter, float explodeDuration, uikit::EaseType explodeEase, float stopDuration,
                        engine::Vec3 targetPos, float flyDuration, uikit::EaseType flyEase);
    std::function<void()> onMoveEnd;
};

class ExplodeOutAndFlyGroup : public engine::Component {
public:
    ExplodeOutAndFlyConfig config;
    // Makes one flyer under the given parent (the template of one flying object).
    std::function<engine::GameObject&(engine::GameObject& parent)> objTemplate;
    engine::Handle<engine::GameObject> trTarget;
    std::function<void()> onFlyTo, onFlyEnd;
    int FlyingCount() const { return flyingCount; }

    void ExplodeOut(int count, engine::GameObject& target, std::function<void()> onFlyTo,
                    std::function<void()> onFlyEnd);

private:
    engine::Routine ExplodeRoutine(int count);
    engine::Routine PulseTarget();
    void OnArrived(engine::GameObject& flyer);
    int flyingCount = 0;
};

class ExplodeOutAndFlyEffect : public engine::Component {
public:
    struct GroupTemplate {
        ExplodeOutAndFlyConfig config;
        std::function<engine::GameObject&(engine::GameObject& parent)> objTemplate;
    };
    std::vector<GroupTemplate> groups;

    // A copy of group template index at the source's world position, bursting count flyers to
    // the target; nullptr for an index out of range.
    ExplodeOutAndFlyGroup* ExplodeOutAndFly(int index, int count, engine::GameObject& source, engine::GameObject& target,
                                            std::function<void()> onFlyTo, std::function<void()> onFlyEnd);
};
