/*
 * Turns a level's step entries into a list with one slide direction per removal step, then answers
 * lookups by step number. Init splits each entry at its underscores, and the two parsers read the
 * count and the direction. DirOf falls back to the default direction outside the list; Init does
 * not reset that default, so it carries over to the next Init.
 */
#include "game/board/MergeSchedule.h"

#include <cctype>
#include <limits>

namespace boardrules {

MergeDirEnum ParseMergeDir(const std::string& text)
{
    if (text == "L")
        return MergeDirEnum::Left;
    if (text == "R")
        return MergeDirEnum::Right;
    if (text == "T")
        return MergeDirEnum::Top;
    if (text == "B")
        return MergeDirEnum::Bottom;
    return MergeDirEnum::Center;
}

std::optional<int32_t> ParseStepCount(const std::string& text)
{
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (i < n && blank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digitsStart = i;
    int64_t value = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // One past the int32 maximum is let through so that "-2147483648" can still be negated;
        // the range test below refuses 2147483648 itself. Stopping here also keeps value far from
        // int64 overflow.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
        ++i;
    }
    if (i == digitsStart)
        return std::nullopt;
    while (i < n && blank(text[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

void MergeSchedule::Init(const std::vector<std::string>& step, std::vector<std::string>* bad)
{
    mergeSteps.clear();
    for (const std::string& entry : step) {
        const size_t sep = entry.find('_');
        if (sep == std::string::npos) {
            // No direction part: the entry means nothing we can follow; skip it.
            if (bad)
                bad->push_back(entry);
            continue;
        }
        // Text after a second underscore is ignored: "3_L_x" reads as L.
        const size_t next = entry.find('_', sep + 1);
        const MergeDirEnum dir =
            ParseMergeDir(entry.substr(sep + 1, next == std::string::npos ? std::string::npos : next - sep - 1));
        const std::optional<int32_t> count = ParseStepCount(entry.substr(0, sep));
        // A count that does not parse ends the list: "x_T" makes Top the default, and later
        // entries are not read.
        if (!count) {
            defaultMergeDir = dir;
            break;
        }
        const int32_t n = *count;
        // Counts must grow: after "3_L", an entry "2_R" or "3_R" changes nothing.
        if (n <= 0 || static_cast<int64_t>(mergeSteps.size()) >= n)
            continue;
        if (n > kMaxScheduledSteps) {
            // No board has that many removals; steps up to the cap keep their exact meaning.
            const MergeDirEnum fill = mergeSteps.empty() ? dir : mergeSteps.back();
            mergeSteps.resize(static_cast<size_t>(kMaxScheduledSteps), fill);
            continue;
        }
        // The first entry fills steps 1 to n; a later one sets step n alone, and the gap before it
        // repeats the previous direction. "3_L" then "5_R" gives L, L, L, L, R.
        if (mergeSteps.empty()) {
            mergeSteps.assign(static_cast<size_t>(n), dir);
        } else {
            const MergeDirEnum last = mergeSteps.back();
            while (static_cast<int32_t>(mergeSteps.size()) < n - 1)
                mergeSteps.push_back(last);
            mergeSteps.push_back(dir);
        }
    }
}

MergeDirEnum MergeSchedule::DirOf(int32_t step) const
{
    if (step > static_cast<int32_t>(mergeSteps.size()) || step < 1)
        return defaultMergeDir;
    return mergeSteps[static_cast<size_t>(step - 1)];
}

}  // namespace boardrules
