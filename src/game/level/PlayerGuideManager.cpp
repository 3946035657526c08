#include "game/level/PlayerGuideManager.h"

#include "game/board/BoardView.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/GameManager.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerSettingComponent.h"

const std::vector<PlayerGuideManager::GuideStep>& PlayerGuideManager::GuideSteps()
{
    static const std::vector<GuideStep> steps{{1, 2}, {3, 4}, {6, 5}, {8, 7}, {10, 9}};
    return steps;
}

bool PlayerGuideManager::InGameGuide() const
{
    int32_t level = GameManager::Instance().LevelId;
    if (level <= 0)
        level = PlayerDataManager::Instance().GetPlayerLevel();
    return level == 1 && guideStep < static_cast<int32_t>(GuideSteps().size());
}

bool PlayerGuideManager::TileCanOperate(int32_t tileId) const
{
    if (!InGameGuide())
        return true;
    const GuideStep& step = GuideSteps()[static_cast<size_t>(guideStep)];
    return tileId == step.id1 || tileId == step.id2;
}

void PlayerGuideManager::StartGuide()
{
    guideStep = 0;
    const int32_t level = GameManager::Instance().LevelId;
    if (level > 6)
        return;
    // The guides themselves are screens of the UI toolkit; the stored progress is kept.
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PlyerGuideLevel, level);
}

void PlayerGuideManager::OnOperateAdd(bool linked)
{
    if (!InGameGuide())
        return;
    ++guideStep;
    Messenger::Broadcast(MsgDefine::OnGameGuideOperate);
    StartRoutine(AfterOperateRoutine(linked), "AfterOperateRoutine");
}

engine::Routine PlayerGuideManager::AfterOperateRoutine(bool linked)
{
    // The board is redrawn so the next step's tile restriction shows.
    co_await engine::WaitForSeconds(linked ? 0.5f : 1.0f);
    BoardView::Get().UpgradeMap();
}
