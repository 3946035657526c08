// The wait view: a blocking layer shown while a server call is in flight. While it shows, the
// account clock is refreshed from the server.
#pragma once

#include "game/ui/BaseUIView.h"

class WaitUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
};
