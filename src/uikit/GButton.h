// A button: a component with a title ("title" text child) and an icon ("icon" loader child),
// a selected state, check and radio modes, the "button" controller pages (up, down, over,
// selectedOver) following presses and selection, a click sound, and a click interval: after
// a click with IntervalTime > 0 it ignores touches for that many seconds of real time.
#pragma once

#include "uikit/GComponent.h"

namespace uikit {

enum class ButtonMode : int { Common = 0, Check = 1, Radio = 2 };

class GButton : public GComponent {
public:
    ObjectKind Kind() const override { return ObjectKind::Button; }
    ButtonMode mode = ButtonMode::Common;
    std::string sound;          // sound name; empty: the root's default click sound
    float soundVolumeScale = 1;
    bool changeStateOnClick = true;
    // Seconds of real time during which the button stays untouchable after a click.
    float IntervalTime = 0;
    bool intervalRunning() const { return intervalActive; }

    std::string title() const;
    void SetTitle(const std::string& t);
    std::string text() const override { return title(); }
    void SetText(const std::string& t) override { SetTitle(t); }
    std::string icon() const override;
    void SetIcon(const std::string& url) override;
    bool selected() const { return isSelected; }
    void SetSelected(bool v);
    GObject* GetTextField() const;

    EventListener onChanged;

    void ConstructExtension() override;
    void OnClicked(EventContext& context) override;
    void OnPressDown() override;
    void OnPressUp(bool inside) override;
    // Called by the stage every frame while the interval runs.
    void TickInterval(double realDt);

private:
    void SetState(const std::string& page);
    void UpdateState();
    bool pressed = false;
    bool isSelected = false;
    bool intervalActive = false;
    double intervalElapsed = 0;
};

}  // namespace uikit
