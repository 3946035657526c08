// The engine's clock. Windowed it follows the wall clock; headless it is virtual (every
// frame lasts a fixed step, 1/60 s unless set), so the same inputs give the same frames.
// Game code reads time only through here, never from the operating system.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
public:
    // Called once per frame by the world with the frame's unscaled duration in seconds.
    void Advance(double unscaledSeconds);

    double DeltaTime() const { return deltaTime; }
    double UnscaledDeltaTime() const { return unscaledDeltaTime; }
    double TimeScale() const { return timeScale; }
    void SetTimeScale(double s) { timeScale = s < 0 ? 0 : s; }
    int64_t FrameCount() const { return frameCount; }
    double GameTime() const { return gameTime; }           // sum of scaled durations
    double UnscaledTime() const { return unscaledTime; }   // sum of unscaled durations
    double RealtimeSinceStartup() const { return unscaledTime; }

    // Wall-clock reading in Unix milliseconds (UTC): the base plus unscaled time elapsed.
    int64_t UtcNowMs() const;
    // Sets what UtcNowMs reads now (tests use it to stand at a chosen moment).
    void SetUtcNowMs(int64_t ms);

private:
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double timeScale = 1.0;
    int64_t frameCount = 0;
    double gameTime = 0.0;
    double unscaledTime = 0.0;
    int64_t baseUtcMs = 0;     // UtcNowMs at unscaledTime == baseUnscaled
    double baseUnscaled = 0.0;
    bool baseSet = false;
};

// Static access to the current world's clock, as game code expects.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float s);
    static int64_t frameCount();
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static int64_t UtcNowMs();
    // Offset of the local time zone from UTC at the given moment, in seconds.
    static int64_t LocalOffsetSeconds(int64_t utcMs);
};

// Reads the operating system's wall clock; only the engine's clock uses it.
int64_t SystemUtcNowMs();

}  // namespace engine
