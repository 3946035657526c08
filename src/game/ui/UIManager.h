// Opens, closes and ticks the game's views. Stand-in until the UI toolkit's manager lands: no
// view is built yet, so opening one is logged as missing and changes nothing else. Every
// request (view name, data, open or close) is kept so tests and automation can see what the
// game asked for. The toolkit's click sounds do not exist here yet, so switching them does
// nothing. Main thread only.
#pragma once

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Singletons.h"
#include "game/infra/Dbg.h"

class UIManager : public SingletonManager<UIManager> {
public:
    struct Request {
        std::string View;
        std::any Data;
        bool Open = true;
    };

    // Switches the toolkit's own click sounds to match SoundController::IsSoundOn().
    void SetCommonSoundSwitch() {}

    // Opens the view named viewName ("GetPropUI_UIView") with data; false when it is not built.
    bool OpenUI(std::string_view viewName, const std::any& data = {})
    {
        requests.push_back(Request{std::string(viewName), data, true});
        std::string line = "view " + std::string(viewName) + " is not built yet; nothing opened";
        if (const auto* text = std::any_cast<std::string>(&data))
            line += " (" + *text + ")";
        Dbg::LogError(line);
        return false;
    }
    // Closes the view named viewName; nothing to do while no view is built.
    void CloseUI(std::string_view viewName) { requests.push_back(Request{std::string(viewName), {}, false}); }

    const std::vector<Request>& Requests() const { return requests; }
    // How many times the view was asked to open / to close.
    int OpenCount(std::string_view viewName) const { return Count(viewName, true); }
    int CloseCount(std::string_view viewName) const { return Count(viewName, false); }

private:
    int Count(std::string_view viewName, bool open) const
    {
        int n = 0;
        for (const auto& r : requests)
            n += r.View == viewName && r.Open == open;
        return n;
    }
    std::vector<Request> requests;
};
