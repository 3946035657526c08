/*
 * Runs the level 1 tutorial, which leads through fixed tile pairs, and the one-off guides for
 * props and special tiles on the next few levels. StartGuide picks the guide for the level, and
 * named routines show it after short waits. In the tutorial guideStep is the shared state: it
 * decides which tiles may be tapped, and OnOperateAdd advances it and starts the routine that
 * leads to the next pair. Once it reaches the number of steps, the tutorial is over and its
 * restrictions fall away.
 */
#include "game/level/PlayerGuideManager.h"

#include "game/core/ModelViews.h"
#include "game/infra/Dbg.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/BoardView.h"
#include "game/level/GameManager.h"
#include "game/level/MapManager.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerSettingComponent.h"

using engine::WaitForSeconds;

namespace {
// Names of the routines, so a new level start can stop what the last one left running.
constexpr const char* guideRoutines[] = {"MoveGuideRoutine", "AfterOperateRoutine", "TileInfoRoutine",
                                         "PropGuideRoutine"};
}  // namespace

const std::vector<PlayerGuideManager::GuideStep>& PlayerGuideManager::GuideSteps()
{
    // Each entry holds the two tile ids of one step, in the order they are handed to the move
    // guide; guideStep is the index into this list.
    static const std::vector<GuideStep> steps{{1, 2}, {3, 4}, {6, 5}, {8, 7}, {10, 9}};
    return steps;
}

bool PlayerGuideManager::InGameGuide() const
{
    int32_t level = GameManager::Instance().LevelId;
    // Before a level has been started LevelId is 0, so the player's stored level answers instead.
    if (level <= 0)
        level = PlayerDataManager::Instance().GetPlayerLevel();
    return level == 1 && guideStep < static_cast<int32_t>(GuideSteps().size());
}

bool PlayerGuideManager::TileCanOperate(int32_t tileId) const
{
    if (!InGameGuide())
        return true;
    const GuideStep& step = GuideSteps()[static_cast<size_t>(guideStep)];
    // At guideStep 2, for example, only tiles 6 and 5 take a tap.
    return tileId == step.id1 || tileId == step.id2;
}

void PlayerGuideManager::StopGuides()
{
    // Routines are stopped by name, so one started under a name that is not in guideRoutines would
    // outlive its level.
    for (const char* name : guideRoutines)
        StopRoutine(name);
    if (ModelViews::Get().IsGuideShowing())
        ModelViews::Get().CloseGuide();
}

void PlayerGuideManager::StartGuide()
{
    // A guide the last level left showing or waiting belongs to that level.
    StopGuides();
    guideStep = 0;
    const int32_t level = GameManager::Instance().LevelId;
    // Returns before the save below, so playing higher levels leaves the stored guide level
    // unchanged.
    if (level > 6)
        return;
    // Read before it is overwritten at the end. With 2 stored, level 3 shows its guide and stores
    // 3; starting level 3 again finds 3 < 3 false and shows none.
    const int32_t stored = PlayerSettingComponent::ReadInt(PlayerSettingEnum::PlyerGuideLevel);
    switch (level) {
    case 1:
        if (HasGuidedTiles())
            StartRoutine(MoveGuideRoutine(0.5f), "MoveGuideRoutine");
        else
            guideStep = static_cast<int32_t>(GuideSteps().size());
        break;
    case 2:
        if (stored < 2)
            StartRoutine(PropGuideRoutine(4, 1.0f), "PropGuideRoutine");
        break;
    case 3:
        if (stored < 3)
            StartRoutine(PropGuideRoutine(3, 1.0f), "PropGuideRoutine");
        break;
    case 4:
        if (stored < 4)
            StartRoutine(TileInfoRoutine(TileTypeEnum::Boom, 2), "TileInfoRoutine");
        break;
    case 5:
        if (stored < 5)
            StartRoutine(PropGuideRoutine(1, 1.0f), "PropGuideRoutine");
        break;
    case 6:
        if (stored < 6)
            StartRoutine(TileInfoRoutine(TileTypeEnum::Harmmer, 0), "TileInfoRoutine");
        break;
    default:
        break;
    }
    // Also when no guide was due: replaying a lower level brings the guides above it back.
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::PlyerGuideLevel, level);
}

bool PlayerGuideManager::HasGuidedTiles()
{
    // The guided pairs name the tiles of level 1's fixed layout; a board without them (a level
    // table that changed it) would otherwise lock every tile for good.
    MapManager& map = MapManager::Instance();
    for (const GuideStep& step : GuideSteps())
        if (!map.GetTile(step.id1) || !map.GetTile(step.id2)) {
            Dbg::LogWarning("tutorial: level 1 lacks the guided tiles " + std::to_string(step.id1) + " and " +
                            std::to_string(step.id2) + "; it is played without the tutorial");
            return false;
        }
    return true;
}

void PlayerGuideManager::OnOperateAdd(bool linked)
{
    if (!InGameGuide())
        return;
    ModelViews::Get().CloseGuide();
    // The step advances whether the pair linked or not, so from here on guideStep names the next
    // pair; AfterOperateRoutine passes this already raised value to the error guide. After the
    // fifth pair it is 5 and InGameGuide turns false.
    ++guideStep;
    Dbg::Log("tutorial: step " + std::to_string(guideStep) + " of " + std::to_string(GuideSteps().size()) +
             (linked ? " linked" : " failed"));
    Messenger::Broadcast(MsgDefine::OnGameGuideOperate);
    StartRoutine(AfterOperateRoutine(linked), "AfterOperateRoutine");
}

void PlayerGuideManager::OnGameLose()
{
    // Set before the guide closes: TileInfoRoutine waits for exactly that closing and would
    // otherwise take it as the cue for its prop guide.
    gameLost = true;
    ModelViews::Get().CloseGuide();
}

engine::Routine PlayerGuideManager::MoveGuideRoutine(float seconds)
{
    // Also ends the chain after the last step, when AfterOperateRoutine starts this routine once
    // more.
    if (!InGameGuide())
        co_return;
    ModelViews::Get().OpenGuideMask();
    co_await WaitForSeconds(seconds);
    // Checked again because the state may have changed during the wait, and guideStep must be a
    // valid index below.
    if (!InGameGuide())
        co_return;
    const GuideStep& step = GuideSteps()[static_cast<size_t>(guideStep)];
    ModelViews::Get().ShowMoveGuide(step.id1, step.id2);
}

engine::Routine PlayerGuideManager::AfterOperateRoutine(bool linked)
{
    if (linked) {
        co_await WaitForSeconds(0.5f);
        // The board is redrawn so the next step's tile restriction shows.
        BoardView::Get().UpgradeMap();
        // Started as a routine of its own name, not awaited here, so StopGuides can find it.
        StartRoutine(MoveGuideRoutine(0.55f), "MoveGuideRoutine");
        co_return;
    }
    ModelViews::Get().ShowErrorGuide(guideStep);
    co_await WaitForSeconds(1.0f);
    ModelViews::Get().CloseGuide();
    BoardView::Get().UpgradeMap();
    StartRoutine(MoveGuideRoutine(0.5f), "MoveGuideRoutine");
}

engine::Routine PlayerGuideManager::TileInfoRoutine(TileTypeEnum tileType, int32_t propId)
{
    ModelViews::Get().OpenGuideMask();
    co_await WaitForSeconds(1.0f);
    ModelViews::Get().ShowTileInfoGuide(tileType);
    // A propId of 0 means the tile has no prop to introduce, as with the Harmmer guide of level 6.
    if (propId <= 0)
        co_return;
    // The closing of the tile guide is noticed by polling, so the prop guide follows up to about
    // 0.1 s later.
    while (ModelViews::Get().IsGuideShowing())
        co_await WaitForSeconds(0.1f);
    if (!gameLost)
        StartRoutine(PropGuideRoutine(propId, 0.05f), "PropGuideRoutine");
}

engine::Routine PlayerGuideManager::PropGuideRoutine(int32_t propId, float seconds)
{
    ModelViews::Get().OpenGuideMask();
    co_await WaitForSeconds(seconds);
    ModelViews::Get().ShowPropGuide(propId);
}
