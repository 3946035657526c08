// LineDrawer draws links and hints on the board and flies their stars: a queue of drawing
// requests (at most one drawn per frame), a pool of line groups and a pool of stars (both grown
// on demand and reused for the board component's life), the hint's corner marks and breathing
// tiles, and the win bonus stars from the timer. Every star that reaches the star bar adds one
// point. Without a bound board (rules-only tests) the stars still land after their stay time
// and score. A manager under the persistent root; main thread only.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "game/board/LinkEnums.h"
#include "game/core/FrameOrder.h"
#include "game/core/Singletons.h"
#include "game/stage/FlyingStar.h"
#include "game/stage/LineGroup.h"

namespace GameStage {
class GUI_TileCom;
class GUI_StageTopCom;
class GUI_TileItemCom;
}  // namespace GameStage

class LineDrawer : public SingletonManager<LineDrawer> {
public:
    static constexpr FrameOrder frameOrder = FrameOrder::LineDrawer;

    struct LinkDrawRequest {
        engine::Vec2 tile1, tile2;
        LineLinkType linkType = LineLinkType::NonePoint;
        engine::Vec2 z1, z2;
        bool LineIsTip = false;
    };

    void InitCom(GameStage::GUI_TileCom& tileCom, GameStage::GUI_StageTopCom* topCom);
    void DrawLine(engine::Vec2 tile1, engine::Vec2 tile2, LineLinkType linkType, engine::Vec2 z1, engine::Vec2 z2,
                  bool tip);
    void ResetLines();
    void Reset();
    void FlyStars(const std::vector<engine::Vec2>& cells);
    // One star from the timer to the star bar; the time until it arrives.
    float FlyStar();

    bool TipShowing() const { return tipShowing; }
    size_t PendingLinks() const { return pendingLinks.size(); }
    const std::vector<std::unique_ptr<LineGroup>>& LineGroups() const { return lineGroups; }
    const std::vector<std::unique_ptr<FlyingStar>>& Stars() const { return stars; }
    size_t StarsFlying() const;
    uikit::GObject* CornerMark(int i) const { return (i == 0 ? cornerMark1 : cornerMark2).Get(); }

    void Update() override;

    // Lays a line object (pivot on its centre) from the centre of cell p to that of cell q, in
    // its parent's space, and shows it; the tutorial's error picture uses the same placement.
    void LinkTowPos(engine::Vec2 p, engine::Vec2 q, uikit::GObject* line);

private:
    void SetTipShowing(bool showing);
    LineGroup* TakeLineGroup(bool tip);
    FlyingStar* TakeStar();
    std::vector<engine::Vec2> DrawStraight(const LinkDrawRequest& r);
    std::vector<engine::Vec2> DrawOneCorner(const LinkDrawRequest& r);
    std::vector<engine::Vec2> DrawTwoCorner(const LinkDrawRequest& r);
    void ShowCornerMark(engine::Vec2 cell, bool first);
    void ShowHintTiles(engine::Vec2 tile1, engine::Vec2 tile2);
    void DropPools();

    std::deque<LinkDrawRequest> pendingLinks;
    engine::Handle<GameStage::GUI_TileCom> tileCom;
    engine::Handle<GameStage::GUI_StageTopCom> topCom;
    std::vector<std::unique_ptr<LineGroup>> lineGroups;
    std::vector<std::unique_ptr<FlyingStar>> stars;
    engine::Handle<uikit::GObject> cornerMark1, cornerMark2;
    engine::Handle<GameStage::GUI_TileItemCom> hintTile1, hintTile2;
    bool tipShowing = false;
};
