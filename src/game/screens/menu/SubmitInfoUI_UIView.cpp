/*
 * Takes the payout form from opening to the server's answer. OnOpen picks the form's variant from
 * the UI language and fills both service lists; a tap there moves the m_type page, which Submit
 * turns into a service code through AccountCompany. Submit stops at the first failed check,
 * otherwise raises submitting and hands two callbacks to NetManager. Both lower the flag and close
 * the view; only the success one goes on to open the confirm screen.
 */
#include "game/screens/menu/SubmitInfoUI_UIView.h"

#include <algorithm>
#include <cstdint>

#include "game/core/ConfirmUIData.h"
#include "game/localisation/LanguageData.h"
#include "game/net/NetManager.h"
#include "game/screens/menu/CionBackUI_UIView.h"
#include "game/screens/menu/ConfirmUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(SubmitInfoUI_UIView, "Menu")

namespace {

// Pages of the form's m_country controller, as CionBackUI_UIView::CountryPage gives them; a change
// there must be matched here, or the service and name rules go to the wrong language.
constexpr int KoreanPage = 2;
constexpr int IndonesianPage = 4;

struct Service {
    const char* shown;  // in the form's own language
    const char* sent;
    uint32_t colour;    // of its name, after the service's own
};
constexpr Service KoreanServices[] = {{"카카오페이", "kakao", 0x8a6d00}, {"네이버페이", "naver", 0x03a94d}};
constexpr Service IndonesianServices[] = {{"DANA", "dana", 0x108ee9}, {"OVO", "ovo", 0x4c3494}};

// What a field's text is fit for sending: characters counted, or -1 when the text is not
// UTF-8 or holds a control character (line breaks, tabs, C0/C1 controls, line separators).
int CleanLength(const std::string& s)
{
    // Decodes each character fully, so that overlong forms and surrogates can be told from valid
    // text. An empty string gives 0, which is not an error.
    int count = 0;
    for (size_t i = 0; i < s.size(); ++count) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or an invalid
        // lead. The top three bits of 0xC3 are 110, so n is 2.
        const int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Tested before the continuation bytes are read, so a sequence cut off at the end never
        // reads past the string.
        if (!n || i + n > s.size())
            return -1;
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. For C3 A9 that is 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point for each length, indexed by n. C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        constexpr uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029)
            return -1;
        i += n;
    }
    return count;
}

}  // namespace

std::optional<std::string> SubmitInfoUI_UIView::AccountCompany(int countryPage, int typePage)
{
    // Type page 0 is the first service and any other page the second, so the pages must keep the
    // order of the service arrays.
    if (countryPage == KoreanPage)
        return KoreanServices[typePage == 0 ? 0 : 1].sent;
    if (countryPage == IndonesianPage)
        return IndonesianServices[typePage == 0 ? 0 : 1].sent;
    return std::nullopt;
}

Menu::GUI_SubmitCom* SubmitInfoUI_UIView::Form() const
{
    auto* com = dynamic_cast<Menu::GUI_SubmitInfoUI*>(MainCom());
    return com ? com->m_Submit : nullptr;
}

void SubmitInfoUI_UIView::FillServices(Menu::GUI_SubmitCom& form)
{
    auto fill = [&form](uikit::GList* list, const Service (&services)[2]) {
        list->RemoveChildrenToPool();
        for (const Service& s : services) {
            auto* item = dynamic_cast<Menu::GUI_PaySelect*>(&list->AddItemFromPool(Menu::GUI_PaySelect::URL));
            if (!item)
                continue;
            item->m_title->SetText(s.shown);
            item->m_title->SetColor(engine::Color::FromHex(s.colour));
        }
        // The picked entry is the service: the list's selection drives the "type" page.
        list->onClickItem.Set([&form, list](uikit::EventContext& c) {
            // A missing item or an index of -1 falls back to page 0, the first service.
            form.m_type->SetSelectedIndex(c.data ? std::max(0, list->GetChildIndex(*c.data)) : 0);
            form.m_selectCtrl->SetSelectedIndex(1);
        });
    };
    fill(form.m_List1, KoreanServices);
    fill(form.m_List2, IndonesianServices);
}

void SubmitInfoUI_UIView::OnOpen(const std::any&)
{
    submitting = false;
    Menu::GUI_SubmitCom* form = Form();
    if (!form)
        return;
    form->m_CloseBtn->onClick.Set([this] { Close(); });
    form->m_OkBtn->onClick.Set([this] { Submit(); });
    form->m_AccountInput->maxLength = AccountMaxLength;
    form->m_EmailInput->maxLength = EmailMaxLength;
    form->m_NameInput->maxLength = NameMaxLength;
    FillServices(*form);
    const int country = CionBackUI_UIView::CountryPage(LanguageData::CurLanguage());
    form->m_country->SetSelectedIndex(country);
    if (country == KoreanPage || country == IndonesianPage) {
        // Nothing picked yet: the first service unless the player picks another.
        form->m_List1->ClearSelection();
        form->m_List2->ClearSelection();
        form->m_type->SetSelectedIndex(0);
        form->m_selectCtrl->SetSelectedIndex(0);
    }
}

void SubmitInfoUI_UIView::OnLanguage()
{
    Menu::GUI_SubmitCom* form = Form();
    if (!form)
        return;
    for (uikit::GObject* title : {static_cast<uikit::GObject*>(form->m_SeletTile), static_cast<uikit::GObject*>(form->m_AccountTitle),
                                  static_cast<uikit::GObject*>(form->m_EmailTitle), static_cast<uikit::GObject*>(form->m_NameTitle)})
        UIExtension::SetLang(title, "Menu");
    if (auto* title = form->GetChild("Title"))
        UIExtension::SetLang(title, "Menu");
    if (auto* ok = form->m_OkBtn->GetChild("title"))
        UIExtension::SetLang(ok, "Menu");
    form->m_AccountInput->promptText = GetLang("请输入收款账号");
    form->m_NameInput->promptText = GetLang("请输入真实姓名");
}

void SubmitInfoUI_UIView::Submit()
{
    Menu::GUI_SubmitCom* form = Form();
    if (!form || submitting)
        return;
    const std::string account = form->m_AccountInput->text();
    const std::string email = form->m_EmailInput->text();
    const std::string name = form->m_NameInput->text();
    const int country = form->m_country->selectedIndex();
    auto refuse = [this](const char* key) { TipUI_UIView::Tip(GetLang(key)); };
    if (account.empty())
        return refuse("输入账号为空提示");
    if (email.empty())
        return refuse("输入邮箱为空提示");
    if (email.find('@') == std::string::npos || email.find(".com") == std::string::npos)
        return refuse("邮箱格式错误");
    // Only the Korean form requires a name; elsewhere an empty one passes, counts as 0 characters
    // and is sent as it is.
    if (country == KoreanPage && name.empty())
        return refuse("输入姓名为空提示");
    // What the server is given is plain one-line text of a sane length.
    const int accountLength = CleanLength(account), emailLength = CleanLength(email), nameLength = CleanLength(name);
    if (accountLength < 0 || emailLength < 0 || nameLength < 0)
        return refuse("输入内容含无效字符提示");
    // Characters and bytes are separate limits: 43 Hangul syllables are within a name's 64
    // characters but take 129 bytes, one over MaxFieldBytes.
    if (accountLength > AccountMaxLength || emailLength > EmailMaxLength || nameLength > NameMaxLength ||
        std::max({account.size(), email.size(), name.size()}) > MaxFieldBytes)
        return refuse("输入内容过长提示");
    // Raised before the call, so an answer that came back at once would still leave it lowered.
    submitting = true;
    // The callbacks find the view through UIManager instead of capturing this, and do nothing when
    // it gives none.
    NetManager::Instance().WithDraw(
        [] {
            if (auto* view = UIManager::Instance().GetUI<SubmitInfoUI_UIView>())
                view->OnWithdrawn();
        },
        [] {
            if (auto* view = UIManager::Instance().GetUI<SubmitInfoUI_UIView>()) {
                view->submitting = false;
                view->CloseNoAni();
            }
        },
        account, email, name, AccountCompany(country, form->m_type->selectedIndex()));
}

void SubmitInfoUI_UIView::OnWithdrawn()
{
    submitting = false;
    CloseNoAni();
    ConfirmUIData data;
    data.Success = true;
    data.BigTip = GetLang("返现成功");
    data.SmallTip = GetLang("返现成功描述");
    UIManager::Instance().OpenUI<ConfirmUI_UIView>(data);
}
