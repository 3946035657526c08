// The scheduler of delayed and repeating callbacks, stepped once a frame against UTC now (the
// engine clock). Tasks added or removed during a frame take effect at the start of the next,
// so a task runs at most once a frame; one that fell behind runs on each following frame until
// it has caught up. A scene singleton; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "game/core/FrameOrder.h"
#include "game/core/Singletons.h"
#include "game/infra/TimerTask.h"

class TimerManager : public SceneSingleton<TimerManager> {
public:
    static constexpr FrameOrder frameOrder = FrameOrder::TimerManager;

    // Schedules action after delay seconds, repeatCount times (0 or less: without end), each
    // run delay seconds after the previous due time. Active from the next frame.
    std::shared_ptr<TimerTask> AddTimer(float delay, std::function<void()> action, int32_t repeatCount);
    // A fresh identifier from the same counter as AddTimer's.
    int32_t MakeTimerID();
    // True for an active task not marked for removal (a task added this frame is not yet).
    bool HasTimerTask(int32_t id) const;
    // Marks an active task for removal at the start of the next frame.
    void RemoveTimerTask(int32_t id);

    void Update() override;

private:
    int32_t nextTimerID = 0;
    std::vector<std::shared_ptr<TimerTask>> pendingTasks;
    std::map<int32_t, std::shared_ptr<TimerTask>> tasks;
    std::vector<int32_t> removedIds;
};
