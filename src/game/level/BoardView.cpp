/*
 * Supplies the behaviour of a board that nobody sees: taps go straight to ControlManager, and each
 * star becomes a timed routine that adds one point through GameManager.
 */
#include "game/level/BoardView.h"

#include "game/board/LinkPath.h"
#include "game/core/GameConfig.h"
#include "game/level/ControlManager.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerGuideManager.h"

namespace {
engine::Routine StarLands(float delay)
{
    co_await engine::WaitForSeconds(delay);
    GameManager::Instance().OnGetScore(1, 0.1f);
}
}  // namespace

void BoardView::TapTile(int32_t x, int32_t y) { ControlManager::Instance().TapTile(x, y); }

void BoardView::DrawLine(engine::Vec2 tile1, engine::Vec2 tile2, LineLinkType linkType, engine::Vec2 z1,
                         engine::Vec2 z2, bool tip)
{
    // A hint line removes no tiles, so it earns no stars.
    if (!tip)
        LandUnseenStars(boardrules::PathCells(tile1, tile2, linkType, z1, z2).size());
}

void BoardView::FlyStars(const std::vector<engine::Vec2>& cells) { LandUnseenStars(cells.size()); }

void BoardView::LandUnseenStars(size_t count)
{
    const float stay = GameConfig::StarStayTime + (PlayerGuideManager::Instance().InGameGuide() ? 0.01f : 0.0f);
    // The routines belong to GameManager, so they don't depend on a view object.
    for (size_t i = 0; i < count; ++i)
        GameManager::Instance().StartRoutine(StarLands(stay), "FlyingStar");
}

// Reports the flight time and starts no routine, so no point is scored here.
float BoardView::FlyStar() { return GameConfig::StarStayTime; }
