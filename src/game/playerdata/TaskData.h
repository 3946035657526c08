// A copy of one task record's fields, made from the task table. Plain value.
#pragma once

#include "game/config/XlsxInfo.h"

#include <cstdint>
#include <string>
#include <vector>

class TaskData {
public:
    TaskData() = default;
    explicit TaskData(const XlsxInfo::TaskInfo& info)
        : id(info.id), type(info.type), target(info.target), desc(info.desc), award(info.award), coin(info.coin)
    {
    }

    int32_t id = 0;
    int32_t type = 0;
    int32_t target = 0;
    std::string desc;
    std::vector<int32_t> award;
    int32_t coin = 0;
};
