// Opens, closes and ticks the game's views. Only opening by view name exists so far, and no
// view is built yet: an open is logged as missing and changes nothing else.
#pragma once

#include <any>
#include <string>
#include <string_view>

#include "game/core/Singletons.h"
#include "game/infra/Dbg.h"

class UIManager : public SceneSingleton<UIManager> {
public:
    // Opens the view named viewName ("GetPropUI_UIView") with data; false when it is not built.
    bool OpenUI(std::string_view viewName, const std::any& data = {})
    {
        (void)data;
        Dbg::LogError("view " + std::string(viewName) + " is not built yet; nothing opened");
        return false;
    }
};
