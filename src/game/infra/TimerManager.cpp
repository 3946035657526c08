/*
 * Keeps additions and removals in side lists and applies both at the start of Update, before it
 * walks the active tasks, so that callbacks may add or cancel timers freely.
 */
#include "game/infra/TimerManager.h"

#include <algorithm>

std::shared_ptr<TimerTask> TimerManager::AddTimer(float delay, std::function<void()> action, int32_t repeatCount)
{
    auto task = std::make_shared<TimerTask>(nextTimerID++, delay, std::move(action), repeatCount);
    pendingTasks.push_back(task);
    return task;
}

int32_t TimerManager::MakeTimerID() { return nextTimerID++; }

bool TimerManager::HasTimerTask(int32_t id) const
{
    return tasks.contains(id) && std::find(removedIds.begin(), removedIds.end(), id) == removedIds.end();
}

void TimerManager::RemoveTimerTask(int32_t id)
{
    // Ignores unknown ids and keeps an id from being listed twice.
    if (HasTimerTask(id))
        removedIds.push_back(id);
}

void TimerManager::Update()
{
    for (auto& t : pendingTasks)
        tasks[t->timerID] = std::move(t);
    pendingTasks.clear();

    for (int32_t id : removedIds)
        tasks.erase(id);
    removedIds.clear();

    // Callbacks only touch pendingTasks and removedIds, so the map is stable while walked.
    const TimerTask::UtcTime now = TimerTask::UtcNow();
    for (auto& [id, task] : tasks) {
        if (task->processTime > now)
            continue;
        task->Process();
        // A count of 1 falls to 0 after its run, and the task is erased before the next walk; 0 or
        // less is never counted down.
        if (task->repeatCount >= 1) {
            --task->repeatCount;
            if (task->repeatCount == 0)
                RemoveTimerTask(id);
        }
    }
}
