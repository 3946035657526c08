// The cash wallet: the balance in the language's cash form, how many levels to the next cash
// reward, and the way to the cash-out form once the balance reaches the threshold.
#pragma once

#include <cstdint>

#include "game/localisation/Language.h"
#include "engine/Subscription.h"
#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_CionBackUI;
}

class CionBackUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    // The page of the wallet's and the cash-out form's controller "country" for a language:
    // 1 Japanese, 2 Korean, 3 Russian, 4 Indonesian, 0 every other.
    static int CountryPage(Language language);

    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override;
    void OnLanguage() override;

private:
    Menu::GUI_CionBackUI* Com() const;
    void Fill();
    engine::Subscription moneyUpdate;  // while showing
};
