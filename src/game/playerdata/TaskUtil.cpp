/*
 * Advances one task line: progress adds up until it reaches the current task's target, then Finish
 * pays the award and moves the line on. The task's target and award are looked up in the config
 * table by taskId on each call, so the object carries only its three stored numbers. Saving them
 * after a change is left to the caller.
 */
#include "game/playerdata/TaskUtil.h"

#include "game/config/ConfigManager.h"
#include "game/infra/Dbg.h"
#include "game/playerdata/CoinInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {
int32_t SaturatingAdd(int32_t a, int64_t b)
{
    // The sum is formed in 64 bits and then clamped, so a huge progress stays at the int32_t limit
    // instead of wrapping negative.
    return static_cast<int32_t>(
        std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
} // namespace

const XlsxInfo::TaskInfo* TaskUtil::GetConfigInfo() const
{
    const XlsxInfo::TaskInfo* info = ConfigManager::Instance().taskInfoDic().Find(taskId);
    if (!info)
        Dbg::LogError("task " + std::to_string(taskId) + " of line " + std::to_string(taskType) +
                      " is not in the task table");
    return info;
}

void TaskUtil::GetAwardInfo(int32_t& propId, int32_t& amount) const
{
    propId = -1;
    amount = 0;
    const XlsxInfo::TaskInfo* info = GetConfigInfo();
    if (!info)
        return;
    for (size_t i = 0; i < info->award.size(); ++i) {
        if (info->award[i] > 0) {
            // The position in the list encodes the prop: {0, 3, 0} gives prop 2 with amount 3.
            // Later entries above 0 are not looked at.
            propId = static_cast<int32_t>(i) + 1;
            amount = info->award[i];
            return;
        }
    }
    amount = info->coin;
}

void TaskUtil::OnProgress(int32_t delta)
{
    progress = SaturatingAdd(progress, delta);
}

bool TaskUtil::CanFinish() const
{
    const XlsxInfo::TaskInfo* info = GetConfigInfo();
    // A task absent from the table can never be finished.
    return info && progress >= info->target;
}

void TaskUtil::Finish(bool doubled)
{
    // Without a record nothing is paid and the line stays where it is. CanFinish is not tested
    // here, so callers ask it first.
    const XlsxInfo::TaskInfo* info = GetConfigInfo();
    if (!info)
        return;
    int32_t propId = -1, amount = 0;
    GetAwardInfo(propId, amount);
    if (doubled)
        amount = SaturatingAdd(amount, amount);
    auto& data = PlayerDataManager::Instance();
    if (propId > 0)
        data.propInfo().OnPropNumChange(propId, amount);
    else
        data.coinInfo().OnGetCoins(amount);
    // Only the target is taken off: progress 130 with target 100 leaves 30 for the next task.
    // Widening before the minus sign keeps the negation from overflowing.
    progress = SaturatingAdd(progress, -static_cast<int64_t>(info->target));
    // A step of 2 keeps an odd line on odd ids and an even line on even ids.
    taskId = SaturatingAdd(taskId, 2);
}

std::string TaskUtil::IconName() const
{
    return "任务图标" + std::to_string(taskType);
}

void ReadStored(const storedjson::Json& j, TaskUtil& t, std::string_view where)
{
    storedjson::Member(j, "taskType", t.taskType, where);
    storedjson::Member(j, "progress", t.progress, where);
    storedjson::Member(j, "taskId", t.taskId, where);
}
