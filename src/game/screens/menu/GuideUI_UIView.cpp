/*
 * Shows the help in pages: page 0 holds the prop list, and each later page holds two rules.
 * OnLanguage fills both lists and stamps each card with its row number, and ShowPage uses the
 * stamps to choose, order and hide the rule cards. The current page is kept in the page controller
 * and nowhere else, so whatever changes it there calls ShowPage afterwards.
 */
#include "game/screens/menu/GuideUI_UIView.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/config/ConfigManager.h"
#include "game/localisation/LanguageData.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "uikit/UIPackage.h"

VOSSIK_VIEW(GuideUI_UIView, "Menu")

using namespace Menu;

namespace {
// A prop card is a quarter of the page; a rule card is a tall half with a big picture.
enum class Card : int { Prop = 0, Rule = 1 };
constexpr float RuleCardHeight = 660;

template <class Records>
void FillList(uikit::GList& list, const Records& records, Card card)
{
    // Cards are reused from the pool and may carry values from an earlier fill, so the loop writes
    // every property that differs between cards.
    list.RemoveChildrenToPool();
    int index = 0;
    for (const auto& record : records) {
        auto* item = dynamic_cast<GUI_DescCom*>(&list.AddItemFromPool());
        if (!item)
            continue;
        item->m_kind->SetSelectedIndex(static_cast<int>(card));
        // Prop cards get their source height back explicitly, because a pooled card may have been
        // stretched for a rule.
        item->SetSize(item->width(), card == Card::Rule ? RuleCardHeight : item->sourceSize.y);
        // ShowPage moves cards around, so the child index stops matching the table row; this stamp
        // keeps it.
        item->data = std::to_string(index++);  // the record's place in the table
        item->m_icon->SetURL(uikit::UIPackage::GetItemURL("Menu", record.icon));
        item->m_title->SetText(LanguageData::GetLocalization(record.desc));
    }
}
}  // namespace

void GuideUI_UIView::OnOpen(const std::any&)
{
    auto* com = dynamic_cast<GUI_GuideUI*>(MainCom());
    // The other methods quietly do nothing on an empty handle, so a wrong component has to be
    // reported here.
    if (!com || !com->m_MainUI)
        throw std::runtime_error("GuideUI_UIView: the main component is not a GUI_GuideUI with a MainUI");
    guideUI = com->m_MainUI;
    GUI_GuideCom& g = *guideUI;
    g.m_CloseBtn->onClick.Set([this] { Close(); });
    g.m_PageLeft->onClick.Set([this] { TurnPage(-1); });
    g.m_PageRight->onClick.Set([this] { TurnPage(1); });
}

void GuideUI_UIView::OnShown()
{
    if (GUI_GuideCom* g = guideUI.Get())
        g->m_page->SetSelectedIndex(0);
    ShowPage();
}

void GuideUI_UIView::OnLanguage()
{
    GUI_GuideCom* g = guideUI.Get();
    if (!g)
        return;
    UIExtension::SetLang(g->m_Title, "Menu");
    UIExtension::SetLang(g->m_DescText, "Menu");
    const ConfigManager& config = ConfigManager::Instance();
    FillList(*g->m_PropList, config.propInfoDic(), Card::Prop);
    FillList(*g->m_LastList, config.guideInfoDic(), Card::Rule);
    // The refilled cards are in table order with no page applied, so the current page is laid out
    // again.
    ShowPage();
}

int GuideUI_UIView::Page() const
{
    GUI_GuideCom* g = guideUI.Get();
    return g ? g->m_page->selectedIndex() : 0;
}

void GuideUI_UIView::TurnPage(int by)
{
    ShowPageAt(Page() + by);
}

void GuideUI_UIView::ShowPageAt(int page)
{
    GUI_GuideCom* g = guideUI.Get();
    if (!g)
        return;
    // A turn past either end stays put: on page 4 the right button asks for 5 and gets 4.
    g->m_page->SetSelectedIndex(std::clamp(page, 0, PageCount - 1));
    ShowPage();
}

void GuideUI_UIView::ShowPage()
{
    GUI_GuideCom* g = guideUI.Get();
    if (!g)
        return;
    const int page = Page();
    g->m_PageText->SetText(std::to_string(page + 1) + " / " + std::to_string(PageCount));
    g->m_PageLeft->SetGrayed(page == 0);
    g->m_PageRight->SetGrayed(page == PageCount - 1);
    // The rules of this page come first in the list and show; the others wait their page.
    uikit::GList& rules = *g->m_LastList;
    // Page 1 starts at rule 0, page 2 at rule 2 and page 4 at rule 6. On page 0 the result is -2,
    // which matches no card.
    const int first = (page - 1) * RulesPerPage;
    std::vector<uikit::GObject*> items;
    // The children are copied first, because SetChildIndex below changes the order being read.
    for (int i = 0; i < rules.numItems(); ++i)
        items.push_back(rules.GetChildAt(i));
    std::stable_sort(items.begin(), items.end(), [&](uikit::GObject* a, uikit::GObject* b) {
        // The page's own rules rank 0 and 1, and the rest follow in table order. On page 2, rules
        // 2 and 3 rank 0 and 1, rule 0 ranks 2, rule 1 ranks 3 and rule 4 ranks 6.
        const auto rank = [&](uikit::GObject* o) {
            const int i = std::stoi(o->data.empty() ? "0" : o->data);
            return (i >= first && i < first + RulesPerPage) ? i - first : RulesPerPage + i;
        };
        return rank(a) < rank(b);
    });
    for (size_t k = 0; k < items.size(); ++k) {
        const int i = std::stoi(items[k]->data.empty() ? "0" : items[k]->data);
        items[k]->SetVisible(page > 0 && i >= first && i < first + RulesPerPage);
        // Going up from the front, each move takes a card from position k or later, so the cards
        // already placed keep their positions.
        rules.SetChildIndex(*items[k], static_cast<int>(k));
    }
}
