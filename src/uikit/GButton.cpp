/*
 * Turns presses, clicks and selection into pages of the "button" controller and runs the click
 * interval. UpdateState derives a page name from mode, pressed and isSelected, and SetState finds
 * a substitute if the controller lacks that page. A click with a positive IntervalTime makes the
 * button untouchable until TickInterval has added up enough real time.
 */
#include "uikit/GButton.h"

#include "uikit/GLoader.h"
#include "uikit/GRoot.h"
#include "uikit/GText.h"
#include "uikit/UIPackage.h"

namespace uikit {

GObject* GButton::GetTextField() const
{
    return GetChild("title");
}

std::string GButton::title() const
{
    GObject* t = GetTextField();
    return t ? t->text() : std::string();
}

void GButton::SetTitle(const std::string& t)
{
    if (GObject* f = GetTextField())
        f->SetText(t);
}

std::string GButton::icon() const
{
    GObject* i = GetChild("icon");
    return i ? i->icon() : std::string();
}

void GButton::SetIcon(const std::string& url)
{
    if (GObject* i = GetChild("icon"))
        i->SetIcon(url);
}

void GButton::SetState(const std::string& page)
{
    if (Controller* c = GetController("button")) {
        // Pages are optional: without "selectedOver" a pressed, selected button shows "down", and
        // if the substitute is missing too, the controller keeps its current page.
        int i = c->PageIndex(page);
        if (i < 0 && page == "selectedOver")
            i = c->PageIndex("down");
        if (i < 0 && page == "over")
            i = c->PageIndex("up");
        if (i >= 0)
            c->SetSelectedIndex(i);
    }
}

void GButton::UpdateState()
{
    if (mode == ButtonMode::Common)
        SetState(pressed || isSelected ? "down" : "up");
    else
        SetState(isSelected ? (pressed ? "selectedOver" : "down") : (pressed ? "down" : "up"));
}

void GButton::SetSelected(bool v)
{
    // A real change updates the page but doesn't raise onChanged, unlike a click, so selecting
    // from code doesn't echo back to listeners.
    if (isSelected == v)
        return;
    isSelected = v;
    UpdateState();
}

void GButton::ConstructExtension()
{
    opaque = true;
    if (!packageItem || !packageItem->desc)
        return;
    const auto& a = packageItem->desc->extAttrs;
    auto m = a.Get("mode", "common");
    mode = m == "check" ? ButtonMode::Check : m == "radio" ? ButtonMode::Radio : ButtonMode::Common;
    sound = a.Get("sound");
    if (a.Has("title"))
        SetTitle(a.Get("title"));
    if (a.Has("icon"))
        SetIcon(a.Get("icon"));
    // Set directly, because SetSelected(false) would return early here and the initial page would
    // not be applied.
    isSelected = a.Bool("selected");
    UpdateState();
}

void GButton::OnPressDown()
{
    pressed = true;
    UpdateState();
}

void GButton::OnPressUp(bool)
{
    pressed = false;
    UpdateState();
}

void GButton::OnClicked(EventContext&)
{
    GRoot::PlayClickSound(sound, soundVolumeScale);
    if (changeStateOnClick) {
        // Clicking a check button flips it each time; a radio button can only be switched on by a
        // click, so clicking a selected one raises no onChanged.
        if (mode == ButtonMode::Check) {
            isSelected = !isSelected;
            UpdateState();
            onChanged.Call();
        } else if (mode == ButtonMode::Radio && !isSelected) {
            isSelected = true;
            UpdateState();
            onChanged.Call();
        }
    }
    if (IntervalTime > 0 && !intervalActive) {
        intervalActive = true;
        intervalElapsed = 0;
        SetTouchable(false);
        GRoot::RegisterInterval(*this);
    }
}

void GButton::TickInterval(double realDt)
{
    if (!intervalActive)
        return;
    intervalElapsed += realDt;
    if (intervalElapsed >= IntervalTime) {
        intervalActive = false;
        intervalElapsed = 0;
        SetTouchable(true);
    }
}

}  // namespace uikit
