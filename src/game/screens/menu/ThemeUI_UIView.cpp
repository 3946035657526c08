/*
 * Shows one preview per background and routes a tap by whether that background is unlocked.
 * Rebuild remakes the whole list from the player's background data, at each showing and on
 * OnThemeChange until the view hides. Select reads the unlock list afresh and either changes the
 * background or opens the detail screen. Ids run from 1 and list indexes from 0, so the two differ
 * by one throughout.
 */
#include "game/screens/menu/ThemeUI_UIView.h"

#include <algorithm>
#include <string>

#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/playerdata/BackGroundInfo.h"
#include "game/playerdata/GetThemeUIInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/screens/menu/GetThemeUI_UIView.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(ThemeUI_UIView, "Menu")

namespace {
BackGroundInfo& Backs() { return PlayerDataManager::Instance().backGroundInfo(); }
}  // namespace

// The listener's callback holds this, so it is dropped here too, for a view destroyed while
// showing.
ThemeUI_UIView::~ThemeUI_UIView() { StopListening(); }

Menu::GUI_ThemeMain* ThemeUI_UIView::MainUI() const
{
    auto* ui = dynamic_cast<Menu::GUI_ThemeUI*>(MainCom());
    return ui ? ui->m_MainUI : nullptr;
}

void ThemeUI_UIView::OnOpen(const std::any&)
{
    auto* main = MainUI();
    if (!main)
        return;
    main->m_CloseBtn->onClick.Set([this] { Close(); });
    main->m_ThemeList->onClickItem.Set([this](uikit::EventContext& e) {
        if (auto* main = MainUI(); main && e.data)
            Select(main->m_ThemeList->GetChildIndex(*e.data));
    });
}

void ThemeUI_UIView::OnShown()
{
    Rebuild();
    // The test keeps a second showing without a hide in between from registering twice.
    if (!themeListener)
        themeListener = Messenger::AddListener(MsgDefine::OnThemeChange, engine::Delegate::Keyed(this, [this] { Rebuild(); }));
}

void ThemeUI_UIView::OnHidden() { StopListening(); }

void ThemeUI_UIView::StopListening()
{
    themeListener.Reset();
}

void ThemeUI_UIView::Rebuild()
{
    auto* main = MainUI();
    if (!main)
        return;
    unlocked = Backs().GetUnlockBacks();
    auto* list = main->m_ThemeList;
    list->RemoveChildrenToPool();
    for (int32_t id = 1; id <= BackgroundCount; ++id) {
        // An item of another type is left unfilled but stays in the list, so later indexes still
        // match their ids.
        auto* item = dynamic_cast<Menu::GUI_ThemeCom*>(&list->AddItemFromPool());
        if (!item)
            continue;
        item->m_Icon->SetURL(GetItemUrl("主题" + std::to_string(id)));
        const bool open = std::find(unlocked.begin(), unlocked.end(), id) != unlocked.end();
        item->m_lock->SetSelectedIndex(open ? 0 : 1);
    }
    list->SetSelectedIndex(Backs().CurBackGround() - 1);
}

void ThemeUI_UIView::Select(int index)
{
    const int32_t id = index + 1;
    unlocked = Backs().GetUnlockBacks();
    if (std::find(unlocked.begin(), unlocked.end(), id) != unlocked.end()) {
        Backs().OnChangeBack(id);
        return;
    }
    UIManager::Instance().OpenUI<GetThemeUI_UIView>(GetThemeUIInfo{id, false});
    // The tap may have moved the selection onto the locked entry, so it goes back to the
    // background in use: index 2 for background 3.
    if (auto* main = MainUI())
        main->m_ThemeList->SetSelectedIndex(Backs().CurBackGround() - 1);
}

int ThemeUI_UIView::SelectedIndex() const
{
    auto* main = MainUI();
    return main ? main->m_ThemeList->selectedIndex() : -1;
}

void ThemeUI_UIView::OnLanguage()
{
    if (auto* main = MainUI())
        UIExtension::SetLang(main->m_Title, "Menu");
}
