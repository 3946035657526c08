/*
 * Chooses a pair and taps its two tiles on separate updates, waiting TapInterval between them. The
 * pair comes from the guide on screen, from the tutorial's steps or from ChooseMove, and the
 * second cell is kept in secondTap until its turn. Time keeps adding up while play is blocked, so
 * a tap may follow at once when the board frees.
 */
#include "game/level/AutoPlayer.h"

#include "engine/Time.h"
#include "game/level/BoardView.h"
#include "game/level/ControlManager.h"
#include "game/level/GameManager.h"
#include "game/level/MapManager.h"
#include "game/level/PlayerGuideManager.h"

void AutoPlayer::Tap(int x, int y)
{
    BoardView::Get().TapTile(x, y);
    sinceTap = 0;
    ++taps;
}

void AutoPlayer::Update()
{
    sinceTap += engine::Time::deltaTime();
    const GameManager& game = GameManager::Instance();
    MapManager& map = MapManager::Instance();
    if (game.IsOver || game.LevelId <= 0 || (BoardCovered && BoardCovered()))
        return;
    if (map.MapAni()) {
        secondTap.reset();  // the board took the pair (or is busy): start over when it is free
        return;
    }
    if (sinceTap < TapInterval)
        return;
    if (secondTap) {
        const Cell c = *secondTap;
        secondTap.reset();
        Tap(c.x, c.y);
        return;
    }
    std::optional<boardrules::Move> move;
    const PlayerGuideManager& guide = PlayerGuideManager::Instance();
    if (guide.InGameGuide() && GuidedPair) {
        move = GuidedPair();
        if (!move)
            return;  // the hand is not showing yet
    } else if (guide.InGameGuide()) {
        const auto& step = PlayerGuideManager::GuideSteps()[static_cast<size_t>(guide.CurrentStep())];
        const Tile* a = map.GetTile(step.id1);
        // If either tile is gone, move stays empty and nothing is tapped.
        const Tile* b = map.GetTile(step.id2);
        if (a && b)
            move = boardrules::Move{a->X, a->Y, b->X, b->Y};
    } else {
        const ControlManager& control = ControlManager::Instance();
        const boardrules::HintPair hint{control.HintX1, control.HintY1, control.HintX2, control.HintY2,
                                        {control.HintLinkType, control.HintZ1, control.HintZ2}};
        // ControlManager raises its step count before it shifts the board, so the coming link is
        // step LinkStep() + 1.
        move = boardrules::ChooseMove(map.Board(), control.Schedule().DirOf(control.LinkStep() + 1), Strategy, hint);
    }
    if (!move)
        return;  // a dead board: its shuffle is on the way
    Tap(move->x1, move->y1);
    // Tap has just reset sinceTap, so this cell waits a full interval.
    secondTap = Cell{move->x2, move->y2};
}
