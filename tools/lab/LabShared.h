// Helpers shared by the lab's command files.
#pragma once

#include <algorithm>
#include <set>

#include "Lab.h"
#include "game/board/Board.h"
#include "game/board/LinkJudge.h"

namespace lab {

const char* DirName(MergeDirEnum d);
MergeDirEnum DirFromJson(const Json& j, const char* field);
boardrules::Board BoardFromJson(const Json& j);
Json LinkJson(bool linked, const boardrules::LinkOutputs& out);

}  // namespace lab
