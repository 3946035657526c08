// The background view: the bottom layer showing the full-screen picture behind the menu and
// the board. A view of UIManager (created once, kept for the run); main thread only.
#pragma once

#include <string>

#include "game/ui/BaseUIView.h"

class GameBackUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();

    // Takes the background view if it is showing, else opens it, and shows picture asset of
    // the asset pack or resource folder pack ("DefaultBack"/"MainBg", "gameback"/"背景3").
    static void SetGameBack(const std::string& pack, const std::string& asset);
    void SetGameBG(const std::string& pack, const std::string& asset);
    // What Back shows now ("gameback/背景3"), empty before the first SetGameBG.
    std::string Shown() const;

    void OnOpen(const std::any&) override {}
    void OnShown() override {}
    void OnHidden() override {}
};
