// One scheduled callback of the TimerManager. Shared between the manager and whoever asked for
// it (who may keep it to Cancel it); main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

class TimerTask {
public:
    // A UTC moment to the microsecond, so that short periods add up without drift.
    using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

    // Due at UTC now (the engine clock) + delayTime seconds.
    TimerTask(int32_t timerID, float delayTime, std::function<void()> action, int32_t repeatCount);

    int32_t timerID;
    float delayTime;  // period in seconds
    UtcTime processTime;  // next moment at which the task is due
    std::function<void()> action;  // may be empty
    int32_t repeatCount;  // runs still to go; 0 or less: repeats without end

    // Moves the due time on by one period (from the previous due time), then runs the action.
    void Process();
    // Negative when this task is due earlier than the other, 0 when at the same moment.
    int32_t CompareTo(const TimerTask& other) const;
    // Removes the task through the TimerManager.
    void Cancel();

    // UTC now from the engine clock.
    static UtcTime UtcNow();
    static UtcTime::duration Seconds(float seconds);
};
