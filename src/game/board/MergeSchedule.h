// The shift schedule of a level: one direction per removal step, read from the record's
// `step` entries "N_D"; the default direction after the list outlives a level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/board/MergeDirEnum.h"

namespace boardrules {

// "L", "R", "T", "B"; anything else is Center.
MergeDirEnum ParseMergeDir(const std::string& text);
// A decimal int32 with optional sign and surrounding blanks; nothing on any other text.
std::optional<int32_t> ParseStepCount(const std::string& text);

class MergeSchedule {
public:
    // More removal steps than any board holds pairs; longer counts are cut here.
    static constexpr int32_t kMaxScheduledSteps = 4096;

    std::vector<MergeDirEnum> mergeSteps;
    MergeDirEnum defaultMergeDir = MergeDirEnum::Center;

    // Rebuilds mergeSteps from the entries; defaultMergeDir changes only when an entry with
    // a non-numeric count sets it. Entries without "_" are skipped and returned in `bad`.
    void Init(const std::vector<std::string>& step, std::vector<std::string>* bad = nullptr);
    // Direction of removal step r (counted from 1).
    MergeDirEnum DirOf(int32_t step) const;
};

}  // namespace boardrules
