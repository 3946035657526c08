// The settings screen: the music and sound switches (showing the stored settings each time it
// opens), the help list and the backgrounds; closing it shows an interstitial advert. A view of
// UIManager (created once, kept for the run); main thread only.
#pragma once

#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_SettingCom;
}

class SettingUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override {}
    void OnLanguage() override;

private:
    Menu::GUI_SettingCom* MainUI() const;
};
