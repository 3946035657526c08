// The player's two running task lines, loaded once (InitInfo) and kept in memory; every change
// is saved at once. Owned by PlayerDataManager. Main thread only.
#pragma once

#include "game/playerdata/TaskUtil.h"

#include <cstdint>
#include <optional>

class PlayerTaskInfo {
public:
    // The lines; empty until loaded (every operation below loads them first).
    std::optional<TaskUtil> taskInfo1;
    std::optional<TaskUtil> taskInfo2;

    // Loads each line not yet loaded. A line never saved starts on its first task and is
    // saved at once; a line whose stored text is unreadable (reported) starts so too, but is
    // saved only with its next change, so the text stays until then.
    void InitInfo();
    // A won level of tiles tiles: line 1 + tiles, line 2 + 1, both saved. True when a task
    // can be claimed.
    bool OnSettlement(int32_t tiles);
    bool CanGetTaskAward();
    // Claims each line's finished task (line 1, then line 2), at most one per line.
    void OnTaskFinish(bool doubled);
    // The line to show after a won level of tiles tiles: the one nearer its target.
    TaskUtil& ChooseSettlemtTask(int32_t tiles);

    TaskUtil& Line1();
    TaskUtil& Line2();

private:
    void Load(std::optional<TaskUtil>& line, int32_t number);
    static void Save(const TaskUtil& line, int32_t number);
};
