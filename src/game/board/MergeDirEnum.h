// Direction the remaining tiles slide after a removal step; Center means no slide.
#pragma once

enum class MergeDirEnum : int { Center = 0, Left = 1, Right = 2, Top = 3, Bottom = 4 };
