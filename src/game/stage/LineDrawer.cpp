/*
 * Turns link and hint requests into line images, corner marks and stars on the bound board.
 * DrawLine queues a request and switches off the current hint's marks and tiles; Update takes the
 * oldest request, picks the drawing method by link type, lays the segments on a pooled LineGroup
 * and passes the returned cells to FlyStars. A hint returns no cells and lights its marks and
 * tiles instead. InitCom has to bind the board before pooled images can be made; until then the
 * take methods return null and FlyStars leaves the landing to BoardView.
 */
#include "game/stage/LineDrawer.h"

#include <cmath>

#include "engine/Time.h"
#include "game/board/LinkPath.h"
#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/BoardView.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerGuideManager.h"
#include "game/playerdata/SoundController.h"
#include "game/stage/GameViewManager.h"
#include "game/stage/LineGroup.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "uikit/UIPackage.h"

using namespace GameStage;
using engine::Vec2;


void LineDrawer::DropPools()
{
    // Flights under way belong to the old images: end them with their stars.
    for (auto& s : stars)
        if (auto* img = s->StarImg.Get())
            uikit::GTween::Kill(img);
    lineGroups.clear();
    stars.clear();
}

void LineDrawer::InitCom(GUI_TileCom& com, GUI_StageTopCom* top)
{
    // The pools go before the new board is bound: their images belong to the old one, and the take
    // methods test only whether an entry is free, so they would hand them out again.
    DropPools();
    tileCom = &com;
    topCom = top;
    cornerMark1 = MakeStagePicture(com, "提示连接点", "LineDrawer");
    cornerMark2 = MakeStagePicture(com, "提示连接点", "LineDrawer");
    ResetLines();
}

void LineDrawer::DrawLine(Vec2 tile1, Vec2 tile2, LineLinkType linkType, Vec2 z1, Vec2 z2, bool tip)
{
    pendingLinks.push_back(LinkDrawRequest{tile1, tile2, linkType, z1, z2, tip});
    ResetLines();
}

void LineDrawer::SetTipShowing(bool showing)
{
    // Listeners hear of changes only, so the many resets that find no hint showing broadcast
    // nothing.
    if (tipShowing == showing)
        return;
    tipShowing = showing;
    Messenger::Broadcast(MsgDefine::PropStageInfo);
}

void LineDrawer::ResetLines()
{
    SetTipShowing(false);
    for (auto* m : {cornerMark1.Get(), cornerMark2.Get()})
        if (m)
            m->SetVisible(false);
    for (auto* h : {&hintTile1, &hintTile2}) {
        if (GUI_TileItemCom* item = h->Get(); item && !item->isDisposed()) {
            item->m_Breath->Stop();
            item->m_LinkEffect->SetVisible(false);
        }
        // The handle is emptied so that a second reset does not stop the breathing of a tile that
        // no longer belongs to a hint.
        h->Reset();
    }
}

// Goes further than ResetLines, which leaves line groups alone: here the lines are hidden and
// their groups freed at once, and the stars are reset too.
void LineDrawer::Reset()
{
    ResetLines();
    for (auto& g : lineGroups)
        g->Reset();
    for (auto& s : stars)
        s->Reset();
}

size_t LineDrawer::StarsFlying() const
{
    size_t n = 0;
    for (auto& s : stars)
        n += s->Flying() ? 1 : 0;
    return n;
}

void LineDrawer::Update()
{
    if (!pendingLinks.empty()) {
        // Copied, not referenced: pop_front destroys the queue's element while the drawing below
        // still needs its values.
        const LinkDrawRequest r = pendingLinks.front();
        pendingLinks.pop_front();
        std::vector<Vec2> cells;
        switch (r.linkType) {
        case LineLinkType::NonePoint: cells = DrawStraight(r); break;
        case LineLinkType::OnePoint: cells = DrawOneCorner(r); break;
        case LineLinkType::TwoPoint: cells = DrawTwoCorner(r); break;
        }
        FlyStars(cells);
    }
    const float dt = engine::Time::deltaTime();
    for (auto& g : lineGroups)
        g->UpdateLife(dt);
}

LineGroup* LineDrawer::TakeLineGroup(bool tip)
{
    if (!tileCom)
        return nullptr;
    LineGroup* group = nullptr;
    for (auto& g : lineGroups)
        if (g->Free()) {
            group = g.get();
            break;
        }
    // The pool grows only when every group is still counting down. Entries are held by unique_ptr,
    // so the pointer returned stays valid when the vector reallocates.
    if (!group)
        group = lineGroups.emplace_back(std::make_unique<LineGroup>(*tileCom)).get();
    group->Use(tip);
    return group;
}

FlyingStar* LineDrawer::TakeStar()
{
    if (!tileCom)
        return nullptr;
    for (auto& s : stars)
        if (!s->Flying()) {
            s->Use();
            return s.get();
        }
    FlyingStar* s = stars.emplace_back(std::make_unique<FlyingStar>(*tileCom)).get();
    s->Use();
    return s;
}

std::vector<Vec2> LineDrawer::DrawStraight(const LinkDrawRequest& r)
{
    std::vector<Vec2> cells;
    // Cells are gathered for a real link only; a hint hands an empty list to FlyStars, so no star
    // flies and nothing is scored.
    if (!r.LineIsTip)
        boardrules::CellsBetween(r.tile1, r.tile2, cells);
    if (LineGroup* g = TakeLineGroup(r.LineIsTip))
        LinkTowPos(r.tile1, r.tile2, g->line1.Get());
    if (r.LineIsTip)
        ShowHintTiles(r.tile1, r.tile2);
    return cells;
}

std::vector<Vec2> LineDrawer::DrawOneCorner(const LinkDrawRequest& r)
{
    std::vector<Vec2> cells;
    if (!r.LineIsTip) {
        boardrules::CellsBetween(r.tile1, r.z1, cells);
        boardrules::CellsBetween(r.z1, r.tile2, cells);
    }
    // Two segments use line1 and line2; line3 stays hidden because taking the group hid all three.
    if (LineGroup* g = TakeLineGroup(r.LineIsTip)) {
        LinkTowPos(r.tile1, r.z1, g->line1.Get());
        LinkTowPos(r.z1, r.tile2, g->line2.Get());
    }
    if (r.LineIsTip) {
        ShowCornerMark(r.z1, true);
        ShowHintTiles(r.tile1, r.tile2);
    }
    return cells;
}

std::vector<Vec2> LineDrawer::DrawTwoCorner(const LinkDrawRequest& r)
{
    // The legs run tile1 to c1, c1 to c2 and c2 to tile2, so the corners must be in path order
    // from tile1; swapped, the legs would no longer be straight.
    const auto [c1, c2] = boardrules::OrderCorners(r.tile1, r.z1, r.z2);
    std::vector<Vec2> cells;
    if (!r.LineIsTip) {
        boardrules::CellsBetween(r.tile1, c1, cells);
        boardrules::CellsBetween(c1, c2, cells);
        boardrules::CellsBetween(c2, r.tile2, cells);
    }
    if (LineGroup* g = TakeLineGroup(r.LineIsTip)) {
        LinkTowPos(r.tile1, c1, g->line1.Get());
        LinkTowPos(c1, c2, g->line2.Get());
        LinkTowPos(c2, r.tile2, g->line3.Get());
    }
    if (r.LineIsTip) {
        ShowCornerMark(c1, true);
        ShowCornerMark(c2, false);
        ShowHintTiles(r.tile1, r.tile2);
    }
    return cells;
}

void LineDrawer::LinkTowPos(Vec2 p, Vec2 q, uikit::GObject* line)
{
    if (!line || !line->parent())
        return;
    const GameViewManager& view = GameViewManager::Instance();
    // Both end cells need a tile component. If either has none the line is left as it was, which
    // for a group just taken means hidden.
    if (!view.TileCom(p.x, p.y) || !view.TileCom(q.x, q.y))
        return;
    const Vec2 P = view.CellCentreIn(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), *line->parent());
    const Vec2 Q = view.CellCentreIn(static_cast<int32_t>(q.x), static_cast<int32_t>(q.y), *line->parent());
    // The longer axis decides the direction, then the ends are swapped so that S has the smaller
    // coordinate on it. With P (100, 50) and Q (40, 50) the line is horizontal, S becomes (40,
    // 50), the centre 40 + 60 * 0.5 = 70 and the length 60. Without the swap the centre would land
    // at 130, outside the segment.
    const bool horizontal = std::fabs(P.x - Q.x) > std::fabs(P.y - Q.y);
    Vec2 S = P, E = Q;
    if ((horizontal && Q.x < P.x) || (!horizontal && Q.y < P.y))
        std::swap(S, E);
    line->SetPosition(S.x + std::fabs(S.x - E.x) * 0.5f, S.y + std::fabs(S.y - E.y) * 0.5f);
    if (horizontal)
        line->SetSize(std::fabs(S.x - E.x), GameConfig::LineWidth);
    else
        line->SetSize(GameConfig::LineWidth, std::fabs(S.y - E.y));
    line->SetVisible(true);
}

void LineDrawer::ShowCornerMark(Vec2 cell, bool first)
{
    uikit::GObject* mark = (first ? cornerMark1 : cornerMark2).Get();
    if (!mark || !mark->parent())
        return;
    mark->SetVisible(true);
    mark->SetPosition(GameViewManager::Instance().CellCentreIn(static_cast<int32_t>(cell.x),
                                                               static_cast<int32_t>(cell.y), *mark->parent()));
    // Line groups created on demand are added after the marks and would cover them, so the mark
    // moves to the last child index: 11 of 12 children.
    mark->parent()->SetChildIndex(*mark, mark->parent()->numChildren() - 1);
}

void LineDrawer::ShowHintTiles(Vec2 tile1, Vec2 tile2)
{
    SetTipShowing(true);
    const GameViewManager& view = GameViewManager::Instance();
    // Kept in handles because ResetLines has to find these same tiles to stop their breathing and
    // hide the link effect.
    hintTile1 = view.TileCom(tile1.x, tile1.y);
    hintTile2 = view.TileCom(tile2.x, tile2.y);
    for (auto* item : {hintTile1.Get(), hintTile2.Get()})
        if (item) {
            item->m_Breath->Play(-1, 0);
            item->m_LinkEffect->SetVisible(true);
        }
}

void LineDrawer::FlyStars(const std::vector<Vec2>& cells)
{
    const bool guide = PlayerGuideManager::Instance().InGameGuide();
    if (!guide)
        SoundController::Instance().PlaySound(5, false, 1.0f);
    const GameViewManager& view = GameViewManager::Instance();
    for (const Vec2& c : cells) {
        GUI_TileItemCom* item = view.TileCom(c.x, c.y);
        FlyingStar* star = item ? TakeStar() : nullptr;
        if (!star) {
            // No board on screen: the star lands after the same stay.
            BoardView::LandUnseenStars(1);
            continue;
        }
        // During the guide, or with no top component bound, the star gets the form of StartFly
        // that needs only the tile.
        if (!guide && topCom)
            star->StartFly(*topCom, *item);
        else
            star->StartFly(*item);
    }
}

float LineDrawer::FlyStar()
{
    FlyingStar* star = topCom ? TakeStar() : nullptr;
    // The qualified name skips virtual dispatch on purpose: when the installed view forwards
    // FlyStar to this class, a plain call would come straight back here and recurse without end.
    if (!star)
        return BoardView::Get().BoardView::FlyStar();
    return star->StartFly(*topCom, *topCom->m_TimeCom->m_CenterPos);
}


