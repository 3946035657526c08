#include "game/stage/LineDrawer.h"

#include "game/board/LinkPath.h"
#include "game/core/GameConfig.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/infra/SoundController.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerGuideManager.h"

void LineDrawer::DrawLine(engine::Vec2 tile1, engine::Vec2 tile2, LineLinkType linkType, engine::Vec2 z1,
                          engine::Vec2 z2, bool tip)
{
    pendingLinks.push_back(LinkDrawRequest{tile1, tile2, linkType, z1, z2, tip});
    ResetLines();
}

void LineDrawer::SetTipShowing(bool showing)
{
    if (tipShowing == showing)
        return;
    tipShowing = showing;
    Messenger::Broadcast(MsgDefine::PropStageInfo);
}

void LineDrawer::Update()
{
    if (pendingLinks.empty())
        return;
    const LinkDrawRequest r = pendingLinks.front();
    pendingLinks.pop_front();
    std::vector<engine::Vec2> cells;
    if (r.LineIsTip)
        SetTipShowing(true);  // a hint marks its pair and flies no star
    else
        cells = boardrules::PathCells(r.tile1, r.tile2, r.linkType, r.z1, r.z2);
    FlyStars(cells);
}

void LineDrawer::FlyStars(const std::vector<engine::Vec2>& cells)
{
    const bool guide = PlayerGuideManager::Instance().InGameGuide();
    if (!guide)
        SoundController::Instance().PlaySound(5, false, 1.0f);
    const float delay = GameConfig::StarStayTime + (guide ? 0.01f : 0.0f);
    for (size_t i = 0; i < cells.size(); ++i)
        StartRoutine(StarRoutine(delay, true), "FlyingStar");
}

float LineDrawer::FlyStar()
{
    StartRoutine(StarRoutine(GameConfig::StarStayTime, false), "FlyingStar");
    return GameConfig::StarStayTime;
}

engine::Routine LineDrawer::StarRoutine(float delay, bool scores)
{
    co_await engine::WaitForSeconds(delay);
    if (scores)
        GameManager::Instance().OnGetScore(1, 0.1f);
}
