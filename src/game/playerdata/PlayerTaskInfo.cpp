/*
 * Keeps two task lines in memory over their two JSON settings entries. Line1 and Line2 load both
 * lines on first use, so the operations built on them may dereference either optional afterwards.
 * Progress and claims change the line in memory first and then write it back.
 */
#include "game/playerdata/PlayerTaskInfo.h"

#include "game/config/XlsxInfo.h"
#include "game/playerdata/PlayerSettingComponent.h"

namespace {
PlayerSettingEnum LineKey(int32_t number)
{
    return number == 1 ? PlayerSettingEnum::PlayerTaskInfo1 : PlayerSettingEnum::PlayerTaskInfo2;
}

float Target(const TaskUtil& line)
{
    const XlsxInfo::TaskInfo* info = line.GetConfigInfo();
    // A target of 0 or less would divide by zero; count it as 1.
    return info && info->target > 0 ? static_cast<float>(info->target) : 1.0f;
}
} // namespace

void PlayerTaskInfo::Load(std::optional<TaskUtil>& line, int32_t number)
{
    if (line)
        return;
    // Tells a line never saved from one whose text could not be parsed, as both can come back
    // empty; only the former is written below.
    bool unreadable = false;
    line = PlayerSettingComponent::ReadJson<TaskUtil>(LineKey(number), &unreadable);
    if (line)
        return;
    line = TaskUtil{number, 0, number};
    if (!unreadable)
        Save(*line, number);
}

void PlayerTaskInfo::Save(const TaskUtil& line, int32_t number)
{
    PlayerSettingComponent::SaveJson(LineKey(number), line);
}

void PlayerTaskInfo::InitInfo()
{
    Load(taskInfo1, 1);
    Load(taskInfo2, 2);
}

TaskUtil& PlayerTaskInfo::Line1()
{
    InitInfo();
    return *taskInfo1;
}

TaskUtil& PlayerTaskInfo::Line2()
{
    InitInfo();
    return *taskInfo2;
}

bool PlayerTaskInfo::OnSettlement(int32_t tiles)
{
    // Line1() has loaded both lines by the time the saves below dereference them.
    Line1().OnProgress(tiles);
    Line2().OnProgress(1);
    Save(*taskInfo1, 1);
    Save(*taskInfo2, 2);
    return CanGetTaskAward();
}

bool PlayerTaskInfo::CanGetTaskAward()
{
    return Line1().CanFinish() || Line2().CanFinish();
}

void PlayerTaskInfo::OnTaskFinish(bool doubled)
{
    for (int32_t number : {1, 2}) {
        TaskUtil& line = number == 1 ? Line1() : Line2();
        if (line.CanFinish()) {
            line.Finish(doubled);
            Save(line, number);
        }
    }
}

TaskUtil& PlayerTaskInfo::ChooseSettlemtTask(int32_t tiles)
{
    TaskUtil& one = Line1();
    TaskUtil& two = Line2();
    float first = (static_cast<float>(tiles) + static_cast<float>(one.progress)) * 100.0f / Target(one);
    float second = (static_cast<float>(two.progress) + 1.0f) * 100.0f / Target(two);
    return first >= second ? one : two;
}
