// The task table as TaskData by id (InitTaskData). Kept for tools; the game's task lines read
// the task table directly. Created on first use under the persistent root. Main thread only.
#pragma once

#include "game/core/Singletons.h"
#include "game/playerdata/TaskData.h"

#include <cstdint>
#include <map>

class TaskDataManager : public SingletonManager<TaskDataManager> {
public:
    // Rebuilds the map from ConfigManager's task table.
    void InitTaskData();
    const std::map<int32_t, TaskData>& TaskDatas() const { return taskDatas; }

    int32_t BoxId() const { return boxId; }
    int32_t BoxProgress() const { return boxProgress; }
    // Nothing to do at a settlement: the task lines count progress themselves.
    void OnGameSettleMent() {}

private:
    std::map<int32_t, TaskData> taskDatas;
    int32_t boxId = 0;
    int32_t boxProgress = 0;
};
