/*
 * Fills two fixed items from the player's task lines each time the screen shows. OnShown fetches
 * the lines, and FillItem combines the progress of each with its config row, which supplies the
 * text and the target. Nothing here listens for changes, so a line that moves on while the screen
 * is up is not redrawn by itself.
 */
#include "game/screens/menu/TaskUI_UIView.h"

#include <algorithm>
#include <string>

#include "game/config/ConfigManager.h"
#include "game/config/XlsxInfo.h"
#include "game/infra/Format.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/ui/UIExtension.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(TaskUI_UIView, "Menu")

namespace {
Menu::GUI_TaskMain* TaskMain(uikit::GComponent* com)
{
    auto* ui = dynamic_cast<Menu::GUI_TaskUI*>(com);
    return ui ? ui->m_MainUI : nullptr;
}
}  // namespace

void TaskUI_UIView::OnOpen(const std::any&)
{
    if (auto* main = TaskMain(MainCom()))
        main->m_CloseBtn->onClick.Set([this] { Close(); });
}

void TaskUI_UIView::OnShown()
{
    auto* main = TaskMain(MainCom());
    if (!main)
        return;
    auto& tasks = PlayerDataManager::Instance().playerTaskInfo();
    FillItem(main->m_Item1, tasks.Line1());
    FillItem(main->m_Item2, tasks.Line2());
}

void TaskUI_UIView::FillItem(Menu::GUI_TaskUICom* item, const TaskUtil& line) const
{
    if (!item)
        return;
    item->m_icon->SetURL(GetItemUrl(line.taskType == 1 ? "任务图标1" : "任务图标2"));
    const XlsxInfo::TaskInfo* task = line.GetConfigInfo();
    // Without a config row the target is 0, which gives an empty name and an empty bar.
    const int32_t target = task ? task->target : 0;
    item->m_name->SetText(task ? fmtx::Format(GetLang(task->desc), std::to_string(target)) : std::string());
    item->m_content->SetText(std::to_string(line.progress) + "/" + std::to_string(target));
    // The target test avoids dividing by zero, and the cap holds the bar at full: 3 of 12 gives
    // 25, while 15 of 12 gives 100 though the text still reads 15/12.
    item->m_progress->SetValue(target > 0 ? std::min(100.0, static_cast<double>(line.progress) * 100 / target) : 0.0);
    // A prop of -1 stands for coins and keeps the coin icon chosen below.
    int32_t prop = -1, amount = 0;
    line.GetAwardInfo(prop, amount);
    std::string icon = "金币";
    if (prop != -1) {
        const auto* info = ConfigManager::Instance().propInfoDic().Find(prop);
        icon = info ? info->icon : "prop" + std::to_string(prop);
    }
    item->m_button->m_awardIcon->SetURL(GetItemUrl(icon));
    item->m_button->m_Price->SetText("+" + std::to_string(amount));
}

void TaskUI_UIView::OnLanguage()
{
    if (auto* main = TaskMain(MainCom()))
        UIExtension::SetLang(main->m_Title, "Menu");
}
