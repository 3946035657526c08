// The engine's clock. Windowed it follows the wall clock; headless it is virtual (every
// frame lasts a fixed step, 1/60 s unless set), so the same inputs give the same frames.
// Game code reads time only through here, never from the operating system. Main thread only.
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
    // Seconds since the clock started: real seconds when following the wall clock, else the
    // sum of unscaled frame durations.
    double RealtimeSinceStartup() const;

    // Windowed, the calendar follows the operating system's clock (a stalled or clamped frame
    // does not hold it back); headless it is virtual. The world sets this from its options.
    void SetFollowsWallClock(bool follow);
    bool FollowsWallClock() const { return followsWallClock; }

    // The current moment in Unix milliseconds (UTC). Headless: the base plus the unscaled time
    // elapsed since the base was taken; following the wall clock: the OS clock plus an offset.
    int64_t UtcNowMs() const;
    // Sets what UtcNowMs reads now (tests use it to stand at a chosen moment; later frames
    // move on from there).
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
    bool followsWallClock = false;
    int64_t wallOffsetMs = 0;  // added to the OS clock when following it
    int64_t startSteadyNs = 0;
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
    // The current world's clock in Unix milliseconds (the OS clock when there is no world).
    static int64_t UtcNowMs();
    // Offset of the local time zone from UTC at the given moment, in seconds (daylight saving
    // as it applies at that moment).
    static int64_t LocalOffsetSeconds(int64_t utcMs);
    // The local wall time of the given moment, in milliseconds since 1970-01-01 00:00 local.
    static int64_t LocalMs(int64_t utcMs) { return utcMs + LocalOffsetSeconds(utcMs) * 1000; }
};

// Reads the operating system's wall clock; only the engine's clock uses it.
int64_t SystemUtcNowMs();

}  // namespace engine
