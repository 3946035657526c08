// The background detail: a locked background offered for a rewarded advert, or — right after
// it was unlocked — offered for use. Opened with a GetThemeUIInfo. A view of UIManager
// (created once, kept for the run); main thread only.
#pragma once

#include "game/playerdata/GetThemeUIInfo.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_GetThemeCom;
}

class GetThemeUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override {}
    void OnLanguage() override;

    void UnlockByAdvert();
    void Use();
    const GetThemeUIInfo& Shown() const { return info; }

private:
    Menu::GUI_GetThemeCom* MainUI() const;

    GetThemeUIInfo info;
};
