// Stand-in for the UI manager (owned by the UI toolkit work): only what the sound controller
// and the player data call. No view is built yet: an open is logged as missing and changes
// nothing else; the toolkit's click sounds do not exist here yet, so switching them does nothing.
#pragma once

#include <any>
#include <string>
#include <string_view>

#include "game/core/Singletons.h"
#include "game/infra/Dbg.h"

class UIManager : public SingletonManager<UIManager> {
public:
    // Switches the toolkit's own click sounds to match SoundController::IsSoundOn().
    void SetCommonSoundSwitch() {}

    // Opens the view named viewName ("GetPropUI_UIView") with data; false when it is not built.
    bool OpenUI(std::string_view viewName, const std::any& data = {})
    {
        std::string line = "view " + std::string(viewName) + " is not built yet; nothing opened";
        if (const auto* text = std::any_cast<std::string>(&data))
            line += " (" + *text + ")";
        Dbg::LogError(line);
        return false;
    }
};
