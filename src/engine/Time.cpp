#include "engine/Time.h"

#include <chrono>
#include <ctime>

#include "engine/World.h"

namespace engine {

int64_t SystemUtcNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::Advance(double unscaledSeconds)
{
    if (!baseSet) {
        baseUtcMs = SystemUtcNowMs();
        baseUnscaled = unscaledTime;
        baseSet = true;
    }
    unscaledDeltaTime = unscaledSeconds;
    deltaTime = unscaledSeconds * timeScale;
    unscaledTime += unscaledSeconds;
    gameTime += deltaTime;
    ++frameCount;
}

int64_t Clock::UtcNowMs() const
{
    if (!baseSet)
        return SystemUtcNowMs();
    return baseUtcMs + static_cast<int64_t>((unscaledTime - baseUnscaled) * 1000.0);
}

void Clock::SetUtcNowMs(int64_t ms)
{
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
