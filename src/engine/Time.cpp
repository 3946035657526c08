/*
 * Keeps running sums of scaled and unscaled frame time and derives the calendar from one of two
 * sources: the OS clock plus an offset, or a base moment plus unscaled time. Advance moves the
 * sums and the other readings are computed from them or from the OS on demand. SetUtcNowMs anchors
 * both sources together, and SetFollowsWallClock relies on that to change source. The static Time
 * functions forward to the current world's clock.
 */
#include "engine/Time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/World.h"

namespace engine {

int64_t SystemUtcNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
int64_t SteadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void Clock::SetFollowsWallClock(bool follow)
{
    if (follow == followsWallClock)
        return;
    // Must be read before the flag flips, while the old source still answers.
    int64_t now = UtcNowMs();
    followsWallClock = follow;
    // Taken only once, so switching away and back does not restart the realtime count.
    if (follow && startSteadyNs == 0)
        startSteadyNs = SteadyNs();
    SetUtcNowMs(now);  // switching keeps the reading continuous
}

double Clock::RealtimeSinceStartup() const
{
    if (followsWallClock)
        return static_cast<double>(SteadyNs() - startSteadyNs) / 1e9;
    return unscaledTime;
}

void Clock::Advance(double unscaledSeconds)
{
    // The base is taken before this frame's time is added, so the first frame counts: after 1/60 s
    // the calendar reads base + 16 ms.
    if (!baseSet) {
        baseUtcMs = SystemUtcNowMs();
        baseUnscaled = unscaledTime;
        baseSet = true;
    }
    unscaledDeltaTime = unscaledSeconds;
    deltaTime = unscaledSeconds * timeScale;
    unscaledTime += unscaledSeconds;
    // At time scale 0 this sum stands still while unscaledTime and frameCount move on.
    gameTime += deltaTime;
    ++frameCount;
}

int64_t Clock::UtcNowMs() const
{
    if (followsWallClock)
        return SystemUtcNowMs() + wallOffsetMs;
    if (!baseSet)
        return SystemUtcNowMs();
    // The small allowance keeps 60 frames of 1/60 s from reading as 999 ms.
    return baseUtcMs + static_cast<int64_t>(std::floor((unscaledTime - baseUnscaled) * 1000.0 + 1e-3));
}

void Clock::SetUtcNowMs(int64_t ms)
{
    // If the OS reads 3000 and ms is 5000, the offset is 2000, and an OS reading of 3500 later
    // gives 5500.
    wallOffsetMs = ms - SystemUtcNowMs();
    baseUtcMs = ms;
    baseUnscaled = unscaledTime;
    baseSet = true;
}

float Time::deltaTime() { return static_cast<float>(World::Current().clock().DeltaTime()); }
float Time::unscaledDeltaTime() { return static_cast<float>(World::Current().clock().UnscaledDeltaTime()); }
float Time::timeScale() { return static_cast<float>(World::Current().clock().TimeScale()); }
void Time::SetTimeScale(float s) { World::Current().clock().SetTimeScale(s); }
int64_t Time::frameCount() { return World::Current().clock().FrameCount(); }
float Time::time() { return static_cast<float>(World::Current().clock().GameTime()); }
float Time::unscaledTime() { return static_cast<float>(World::Current().clock().UnscaledTime()); }
float Time::realtimeSinceStartup() { return static_cast<float>(World::Current().clock().RealtimeSinceStartup()); }
int64_t Time::UtcNowMs() { return World::HasCurrent() ? World::Current().clock().UtcNowMs() : SystemUtcNowMs(); }

int64_t Time::LocalOffsetSeconds(int64_t utcMs)
{
    std::time_t t = static_cast<std::time_t>(utcMs / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

}  // namespace engine
