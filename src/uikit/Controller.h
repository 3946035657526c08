// A controller: a named switch of pages on a component. Changing the page re-applies the
// gears of the component's children and fires onChanged. Owned by its component.
#pragma once

#include <string>
#include <vector>

#include "uikit/Event.h"

namespace uikit {

class GComponent;

class Controller {
public:
    Controller(GComponent& owner, std::string name, std::vector<std::string> pages, int selected);

    std::string name;
    GComponent& parent() const { return owner; }

    int selectedIndex() const { return selected; }
    // Out-of-range indices are ignored (logged); the same index changes nothing.
    void SetSelectedIndex(int index);
    std::string selectedPage() const;
    void SetSelectedPage(const std::string& page);
    int previousIndex() const { return previous; }
    int pageCount() const { return static_cast<int>(pages.size()); }
    const std::string& GetPageName(int index) const;
    // Index of a page given by name or by its decimal index; -1 when unknown.
    int PageIndex(const std::string& nameOrIndex) const;
    bool HasPage(const std::string& page) const { return PageIndex(page) >= 0; }
    // Silent change: gears follow, onChanged does not fire.
    void SetSelectedIndexSilently(int index);

    EventListener onChanged;

private:
    GComponent& owner;
    std::vector<std::string> pages;
    int selected = 0;
    int previous = -1;
};

}  // namespace uikit
