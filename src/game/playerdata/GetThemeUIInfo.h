// What the background detail screen (GetThemeUI_UIView) is opened with. Plain value.
#pragma once

#include <cstdint>

struct GetThemeUIInfo {
    int32_t index = 0;   // the background id, 1 to 20
    bool isNew = false;  // true right after the background was unlocked
};
