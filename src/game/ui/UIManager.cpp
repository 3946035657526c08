#include "game/ui/UIManager.h"

#include "game/infra/Dbg.h"

void UIManager::Open(const std::string& view, std::any data)
{
    Dbg::LogWarning("UIManager: " + view + " cannot be shown, no UI toolkit in this build");
    requests.push_back(Request{view, std::move(data), true});
}

void UIManager::Close(const std::string& view) { requests.push_back(Request{view, {}, false}); }

int UIManager::OpenCount(const std::string& view) const
{
    int n = 0;
    for (const auto& r : requests)
        n += r.Open && r.View == view ? 1 : 0;
    return n;
}
