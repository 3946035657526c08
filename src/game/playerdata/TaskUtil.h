// One task line's state, stored as JSON {"taskType":n,"progress":p,"taskId":t} under
// PlayerTaskInfo1 / PlayerTaskInfo2. Line 1 counts tiles cleared in won levels (tasks 1, 3,
// 5, …), line 2 won levels (tasks 2, 4, 6, …); a claimed task keeps its surplus progress and
// moves the line on by 2. A plain value; pays through PlayerDataManager. Main thread only.
#pragma once

#include "game/playerdata/StoredJson.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace XlsxInfo {
struct TaskInfo;
}

class TaskUtil {
public:
    int32_t taskType = 0;
    int32_t progress = 0;
    int32_t taskId = 0;

    // The current task's record; nullptr (reported) when the task table lacks it.
    const XlsxInfo::TaskInfo* GetConfigInfo() const;
    // The award: the first award entry above 0 (prop id = position + 1, that count), else
    // prop id -1 and the record's coins.
    void GetAwardInfo(int32_t& propId, int32_t& amount) const;
    void OnProgress(int32_t delta);
    bool CanFinish() const;
    // Pays the award (twice with doubled), keeps the surplus and moves to the line's next task.
    void Finish(bool doubled);
    // The line's icon in the UI package ("任务图标1" or "任务图标2").
    std::string IconName() const;

    bool operator==(const TaskUtil&) const = default;
};

// Members in declaration order, as the stored text has always listed them.
template <class BasicJson> void to_json(BasicJson& j, const TaskUtil& t)
{
    j = BasicJson::object();
    j["taskType"] = t.taskType;
    j["progress"] = t.progress;
    j["taskId"] = t.taskId;
}
void ReadStored(const storedjson::Json& j, TaskUtil& t, std::string_view where);
