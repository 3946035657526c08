/*
 * Computes due times in whole microseconds and runs the action when TimerManager calls Process.
 */
#include "game/infra/TimerTask.h"

#include <cmath>

#include "engine/Time.h"
#include "game/infra/TimerManager.h"

TimerTask::TimerTask(int32_t id, float delay, std::function<void()> act, int32_t repeat)
    : timerID(id), delayTime(delay), processTime(UtcNow() + Seconds(delay)), action(std::move(act)),
      repeatCount(repeat)
{
}

TimerTask::UtcTime TimerTask::UtcNow()
{
    return UtcTime(std::chrono::milliseconds(engine::Time::UtcNowMs()));
}

TimerTask::UtcTime::duration TimerTask::Seconds(float seconds)
{
    // Rounds to the nearest microsecond: 0.3f becomes 300000.
    return UtcTime::duration(std::llround(static_cast<double>(seconds) * 1e6));
}

void TimerTask::Process()
{
    // Moved on before the action runs, so a callback that reads processTime sees the next due
    // moment.
    processTime += Seconds(delayTime);
    if (action)
        action();
}

int32_t TimerTask::CompareTo(const TimerTask& other) const
{
    if (processTime < other.processTime)
        return -1;
    return processTime > other.processTime ? 1 : 0;
}

void TimerTask::Cancel() { TimerManager::Instance().RemoveTimerTask(timerID); }
