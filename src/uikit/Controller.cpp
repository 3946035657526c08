/*
 * Holds a component's selected page and the one before it. Both index setters end in the silent
 * one, which has the owner apply the change; SetSelectedIndex then also fires onChanged. The
 * constructor stores its index unchecked, so the page getter tests the range itself.
 */
#include "uikit/Controller.h"

#include <cstdlib>

#include "engine/Log.h"
#include "uikit/GComponent.h"

namespace uikit {

Controller::Controller(GComponent& o, std::string n, std::vector<std::string> p, int s)
    : name(std::move(n)), owner(o), pages(std::move(p)), selected(s)
{
}

void Controller::SetSelectedIndexSilently(int index)
{
    if (index < 0 || index >= pageCount()) {
        engine::Log::Warning("uikit: controller " + name + " has no page " + std::to_string(index));
        return;
    }
    if (index == selected)
        return;
    // Both indices are set before the owner is called, because it receives this controller and may
    // read them.
    previous = selected;
    selected = index;
    owner.ApplyController(*this);
}

void Controller::SetSelectedIndex(int index)
{
    if (index == selected || index < 0 || index >= pageCount()) {
        if (index < 0 || index >= pageCount())
            engine::Log::Warning("uikit: controller " + name + " has no page " + std::to_string(index));
        return;
    }
    // Listeners run last and so find the new index in place.
    SetSelectedIndexSilently(index);
    EventContext c;
    c.sender = &owner;
    onChanged.Call(c);
}

std::string Controller::selectedPage() const
{
    return selected >= 0 && selected < pageCount() ? pages[selected] : std::string();
}

void Controller::SetSelectedPage(const std::string& page)
{
    int i = PageIndex(page);
    if (i >= 0)
        SetSelectedIndex(i);
}

const std::string& Controller::GetPageName(int index) const
{
    static const std::string empty;
    return index >= 0 && index < pageCount() ? pages[index] : empty;
}

// Names win over numbers: with pages "1" and "0", asking for "0" gives index 1.
int Controller::PageIndex(const std::string& nameOrIndex) const
{
    for (int i = 0; i < pageCount(); ++i)
        if (pages[i] == nameOrIndex)
            return i;
    if (!nameOrIndex.empty() && nameOrIndex.find_first_not_of("0123456789") == std::string::npos) {
        int i = std::atoi(nameOrIndex.c_str());
        if (i < pageCount())
            return i;
    }
    return -1;
}

}  // namespace uikit
