// Stand-in for the link-line drawer until the game-stage view lands. It keeps the queue of
// drawing requests (one drawn per frame), the path cells of each link and the stars that
// score them: with no stage bound there is no line to show and no distance to fly, so each
// star "arrives" after its stay time (0.5 s) and adds its point. A scene singleton whose
// routines end with it; main thread only.
#pragma once

#include <deque>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "game/board/LinkEnums.h"
#include "game/core/Singletons.h"

class LineDrawer : public SceneSingleton<LineDrawer> {
public:
    struct LinkDrawRequest {
        engine::Vec2 tile1, tile2;
        LineLinkType linkType = LineLinkType::NonePoint;
        engine::Vec2 z1, z2;
        bool LineIsTip = false;
    };

    void DrawLine(engine::Vec2 tile1, engine::Vec2 tile2, LineLinkType linkType, engine::Vec2 z1, engine::Vec2 z2,
                  bool tip);
    void ResetLines() { SetTipShowing(false); }
    void Reset() { ResetLines(); }
    void FlyStars(const std::vector<engine::Vec2>& cells);
    // One star from the timer to the star bar; the time until it arrives.
    float FlyStar();

    bool TipShowing() const { return tipShowing; }
    size_t PendingLinks() const { return pendingLinks.size(); }

    void Update() override;

private:
    void SetTipShowing(bool showing);
    engine::Routine StarRoutine(float delay, bool scores);

    std::deque<LinkDrawRequest> pendingLinks;
    bool tipShowing = false;
};
