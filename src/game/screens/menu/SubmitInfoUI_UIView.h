// The cash-out form: the payout account and an e-mail address (in Korean also the name and the
// payment service, in Indonesian the payment service), checked in order with a toast for the
// first problem, then sent as a withdrawal. The form's variant follows the UI language.
#pragma once

#include <optional>
#include <string>

#include "game/ui/BaseUIView.h"

namespace Menu {
class GUI_SubmitInfoUI;
class GUI_SubmitCom;
}

class SubmitInfoUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    // Characters a field takes (typing and pasting stop there; a longer text is never sent).
    static constexpr int AccountMaxLength = 64;
    static constexpr int EmailMaxLength = 100;
    static constexpr int NameMaxLength = 64;
    // Bytes of UTF-8 the server takes per text.
    static constexpr size_t MaxFieldBytes = 128;

    // The payment service sent as the account company for the form's "country" and "type"
    // pages: "kakao" / "naver" in Korean, "dana" / "ovo" in Indonesian, none elsewhere.
    static std::optional<std::string> AccountCompany(int countryPage, int typePage);

    void OnOpen(const std::any& data) override;
    void OnShown() override {}
    void OnHidden() override {}
    void OnLanguage() override;

    // The OK button: the checks, then the withdrawal.
    void Submit();
    // True from a sent withdrawal until its answer (a second press sends nothing).
    bool Submitting() const { return submitting; }

private:
    Menu::GUI_SubmitCom* Form() const;
    void FillServices(Menu::GUI_SubmitCom& form);
    void OnWithdrawn();

    bool submitting = false;
};
