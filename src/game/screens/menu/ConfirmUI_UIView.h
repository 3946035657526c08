// The confirm dialog: a one-button message for failures and results (a ConfirmUIData).
#pragma once

#include "game/core/ConfirmUIData.h"
#include "game/ui/BaseUIView.h"

class ConfirmUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override {}

private:
    ConfirmUIData data;
};
