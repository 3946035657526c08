/*
 * Spawns a burst of objects that scatter around a point, wait, then fly to a target. The effect
 * builds a group object from the chosen template and starts it; the group's routine creates the
 * flyers and hands each one its timings and a callback. Every flyer then moves itself in its own
 * routine and calls back into the group on landing. The group counts the arrivals down, pulses the
 * target, and after the last one reports the end and destroys its own object.
 */
#include "game/effects/ExplodeOutAndFly.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

float Range(engine::Vec2 r) { return engine::World::Current().random().RangeFloat(r.x, r.y); }

engine::Vec3 Lerp3(engine::Vec3 a, engine::Vec3 b, float t) { return a + (b - a) * t; }

}  // namespace

void ExplodeOutAndFlyObject::ExplodeOutAndFly(engine::Vec2 radiusRange, engine::Vec2 angleRange, float explodeDuration,
                                              uikit::EaseType explodeEase, float stopDuration, engine::Vec3 targetPos,
                                              float flyDuration, uikit::EaseType flyEase, std::function<void()> done)
{
    gameObject().SetActive(true);
    if (auto* e = gaExplodeOutEffect.Get())
        e->SetActive(true);
    onMoveEnd = std::move(done);
    const float r = Range(radiusRange);
    // Degrees become radians here: an angle of 90 with r = 2 gives a scatter point of about (0, 2,
    // 0).
    const float theta = Range(angleRange) * std::numbers::pi_v<float> / 180.0f;
    // The scatter point is a world point, as the effect's designers placed it.
    const engine::Vec3 scatter{r * std::cos(theta), r * std::sin(theta), 0};
    StartRoutine(Run(scatter, explodeDuration, explodeEase, stopDuration, targetPos, flyDuration, flyEase), "Burst");
}

engine::Routine ExplodeOutAndFlyObject::Run(engine::Vec3 scatter, float explodeDuration, uikit::EaseType explodeEase,
                                            float stopDuration, engine::Vec3 targetPos, float flyDuration,
                                            uikit::EaseType flyEase)
{
    const engine::Vec3 from = transform().position();
    // A duration of 0 skips the loop, so the division by it is never reached. With 0.5 s and
    // frames of 0.2 s, t runs 0.2, 0.4, 0.6 and the last ratio is capped at 1.
    for (float t = 0; t < explodeDuration;) {
        co_await engine::WaitFrames(1);
        t += engine::Time::deltaTime();
        transform().SetPosition(Lerp3(from, scatter, uikit::Evaluate(explodeEase, std::min(1.0f, t / explodeDuration))));
    }
    // Lands exactly on the scatter point, also when the loop was skipped or the ease does not end
    // at exactly 1.
    transform().SetPosition(scatter);
    if (stopDuration > 0)
        co_await engine::WaitForSeconds(stopDuration);
    if (auto* e = gaFlyEffect.Get())
        e->SetActive(true);
    const engine::Vec3 startScale = transform().localScale;
    for (float t = 0; t < flyDuration;) {
        co_await engine::WaitFrames(1);
        t += engine::Time::deltaTime();
        const float k = uikit::Evaluate(flyEase, std::min(1.0f, t / flyDuration));
        transform().SetPosition(Lerp3(scatter, targetPos, k));
        // The scale follows plain time while the position follows the ease, so the two can be at
        // different fractions within a frame.
        transform().localScale = Lerp3(startScale, engine::Vec3::One(), std::min(1.0f, t / flyDuration));
    }
    transform().SetPosition(targetPos);
    transform().localScale = engine::Vec3::One();
    // The call goes through a local copy, so the callable stays alive even if the call replaces
    // onMoveEnd.
    if (auto done = onMoveEnd)
        done();
}

void ExplodeOutAndFlyGroup::ExplodeOut(int count, engine::GameObject& target, std::function<void()> flyTo,
                                       std::function<void()> flyEnd)
{
    gameObject().SetActive(true);
    trTarget = &target;
    onFlyTo = std::move(flyTo);
    onFlyEnd = std::move(flyEnd);
    StartRoutine(ExplodeRoutine(count), "ExplodeRoutine");
}

engine::Routine ExplodeOutAndFlyGroup::ExplodeRoutine(int count)
{
    // The whole burst is counted before the first flyer exists. With a spawn interval an early
    // flyer can land while later ones are still to be made; counting them one by one could reach
    // zero too soon and end the group.
    flyingCount = std::max(0, count);
    if (flyingCount == 0) {  // nothing will arrive: the burst is over at once
        if (onFlyEnd)
            onFlyEnd();
        gameObject().Destroy();
        co_return;
    }
    for (int i = 0; i < count; ++i) {
        // Looked up again on each pass, because the target may have gone during the spawn wait.
        engine::GameObject* target = trTarget.Get();
        if (!objTemplate || !target)
            co_return;
        engine::GameObject& flyer = objTemplate(gameObject());
        // A flyer component that came with the template is reused, which keeps the effect children
        // set on it.
        auto* obj = flyer.GetComponent<ExplodeOutAndFlyObject>();
        if (!obj)
            obj = &flyer.AddComponent<ExplodeOutAndFlyObject>();
        engine::Handle<engine::GameObject> h(&flyer);
        // Both the pause and the flight grow with i, which is what spreads the landings out. With
        // the default config flyer 0 flies for 0.3 s and flyer 2 for 0.5 s. The target's position
        // is read once here, so a flyer does not follow a target that moves later.
        obj->ExplodeOutAndFly(config.radiusRange, config.angleRange, config.explodeOutDuration, config.explodeEase,
                              config.explodeOutPauseDuration + config.explodeOutPauseInterval * static_cast<float>(i),
                              target->transform().position(), config.flyDuration + config.flyInterval * static_cast<float>(i),
                              config.flyEase, [this, h] {
                                  if (auto* f = h.Get())
                                      OnArrived(*f);
                              });
        if (config.spawnInterval > 0)
            co_await engine::WaitForSeconds(config.spawnInterval);
    }
}

void ExplodeOutAndFlyGroup::OnArrived(engine::GameObject& flyer)
{
    // Lowered before the callbacks, so FlyingCount() read inside onFlyTo already leaves this flyer
    // out.
    --flyingCount;
    flyer.SetActive(false);
    if (onFlyTo)
        onFlyTo();
    if (config.scaleTarget)
        StartRoutine(PulseTarget(), "PulseTarget");
    if (flyingCount == 0) {
        if (onFlyEnd)
            onFlyEnd();
        // The group is passed as a parameter instead of being captured: a coroutine keeps its
        // parameters in its frame, whereas captures would die with the temporary lambda at the end
        // of this statement.
        StartRoutine([](ExplodeOutAndFlyGroup& g) -> engine::Routine {
            // The last pulse finishes before the copy goes.
            co_await engine::WaitForSeconds(g.config.scaleTarget ? g.config.scaleDuration : 0.0f);
            g.gameObject().Destroy();
        }(*this));
    }
}

engine::Routine ExplodeOutAndFlyGroup::PulseTarget()
{
    // Half the time goes up and half comes back. With the default 0.1 s each phase lasts 0.05 s:
    // halfway through either one k is 0.5 and s is 1.05, with the peak of 1.1 between them.
    const float half = config.scaleDuration * 0.5f;
    for (int phase = 0; phase < 2; ++phase) {
        for (float t = 0; t < half;) {
            co_await engine::WaitFrames(1);
            t += engine::Time::deltaTime();
            engine::GameObject* target = trTarget.Get();
            if (!target)
                co_return;
            const float k = std::min(1.0f, half > 0 ? t / half : 1.0f);
            const float s = phase == 0 ? 1 + 0.1f * k : 1.1f - 0.1f * k;
            target->transform().localScale = {s, s, 0};
        }
    }
    // Also sets the resting scale when scaleDuration is 0 and neither loop ran.
    if (engine::GameObject* target = trTarget.Get())
        target->transform().localScale = {1, 1, 0};
}

ExplodeOutAndFlyGroup* ExplodeOutAndFlyEffect::ExplodeOutAndFly(int index, int count, engine::GameObject& source,
                                                                engine::GameObject& target,
                                                                std::function<void()> onFlyTo,
                                                                std::function<void()> onFlyEnd)
{
    if (index < 0 || index >= static_cast<int>(groups.size()))
        return nullptr;
    const GroupTemplate& tpl = groups[static_cast<size_t>(index)];
    engine::GameObject& copy = world().CreateObject("ExplodeOutAndFlyGroup");
    copy.SetParent(gameObject().transform().parent() ? &gameObject().transform().parent()->gameObject() : nullptr);
    copy.transform().SetPosition(source.transform().position());
    auto& group = copy.AddComponent<ExplodeOutAndFlyGroup>();
    // Config and template must be in place before ExplodeOut, whose routine reads them. As they
    // are copies, later edits to groups do not reach a burst already under way.
    group.config = tpl.config;
    group.objTemplate = tpl.objTemplate;
    group.ExplodeOut(count, target, std::move(onFlyTo), std::move(onFlyEnd));
    // The group destroys its own object when the burst ends, at once for a count of 0, so callers
    // must not hold this pointer beyond that.
    return &group;
}
