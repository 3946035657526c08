// Stand-in for the UI manager until the UI toolkit's version lands: it cannot build screens,
// so OpenUI shows nothing; it logs that the view is unavailable and keeps the request (the
// view's name, its data, open or close), which tests and automation read. It never reports
// a screen as shown. A manager under the persistent root; main thread only.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "game/core/Singletons.h"

class UIManager : public SingletonManager<UIManager> {
public:
    struct Request {
        std::string View;
        std::any Data;
        bool Open = true;
    };

    template <class T>
    void OpenUI(std::any data = {})
    {
        Open(singletons::ClassName<T>(), std::move(data));
    }
    template <class T>
    void CloseUI()
    {
        Close(singletons::ClassName<T>());
    }

    void Open(const std::string& view, std::any data);
    void Close(const std::string& view);

    // Switches the toolkit's own click sounds to match SoundController::IsSoundOn(); the
    // toolkit's click sounds do not exist here yet, so this does nothing.
    void SetCommonSoundSwitch() {}

    const std::vector<Request>& Requests() const { return requests; }
    // How many times the view was asked to open.
    int OpenCount(const std::string& view) const;

private:
    std::vector<Request> requests;
};
