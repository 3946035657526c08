/*
 * Clears the task map and refills it from the config table; emplace would keep the first record of
 * a repeated id.
 */
#include "game/playerdata/TaskDataManager.h"

#include "game/config/ConfigManager.h"

void TaskDataManager::InitTaskData()
{
    taskDatas.clear();
    for (const XlsxInfo::TaskInfo& info : ConfigManager::Instance().taskInfoDic())
        taskDatas.emplace(info.id, TaskData(info));
}
