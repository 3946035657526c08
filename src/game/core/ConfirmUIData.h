// What the confirm dialog (ConfirmUI_UIView) is opened with: a one-button message for failures
// and results. Fields in this order.
#pragma once

#include <functional>
#include <string>

struct ConfirmUIData {
    std::function<void()> callBack;  // run after the dialog closed; may be empty
    bool Success = false;
    std::string BigTip;
    std::string SmallTip;
};
