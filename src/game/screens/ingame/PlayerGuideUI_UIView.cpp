/*
 * Shows the tutorial overlay in one of several modes: a bare mask, a hand moving between two
 * tiles, a drawn example of a failed pair, an explained tile, or a copy of the prop bar.
 * SetGuideType is the one place that switches mode, and it drops the state the other modes leave
 * behind, so each Show method calls it before laying out its own pieces. Positions come from the
 * live stage, converted into this view's coordinates. The guideplayer functions at the end read
 * the same state back, so that an automatic player can follow the hand or close the guide.
 */
#include "game/screens/ingame/PlayerGuideUI_UIView.h"

#include <cmath>
#include <stdexcept>

#include "game/board/Tile.h"
#include "game/config/ConfigManager.h"
#include "game/level/GameManager.h"
#include "game/level/MapManager.h"
#include "game/level/PlayerGuideManager.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AnalysisController.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/stage/GameViewManager.h"
#include "game/stage/LineDrawer.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "game/ui/bindings/Menu/MenuBinder.h"

VOSSIK_VIEW(PlayerGuideUI_UIView, "Menu")

using namespace Menu;
using GameStage::GUI_BottomBtn;
using GameStage::GUI_StageBottomGuideCom;
using GameStage::GUI_TileItemCom;

namespace {

// The error picture of the pair 10 -> 9: the path it would need, through the top border, with
// its three corners (bordered board cells of the fixed level-1 layout).
constexpr engine::Vec2 cornerB1{1, 0}, cornerB2{3, 0}, cornerB3{3, 2};
// A tile guide's description sits above the tile when the tile stands this low on the screen.
constexpr float lowTileY = 1200;

// What the text under the hand says at each guided step, and after each failed pair.
const char* const moveTexts[] = {"引导直线连接", "引导一个弯连接", "引导两个弯连接", "引导试试这一对", "引导再试这一对"};

// A tile that does not exist gives (-1, -1), which is no board cell.
engine::Vec2 TileCell(int32_t id)
{
    if (const Tile* t = MapManager::Instance().GetTile(id))
        return {static_cast<float>(t->X), static_cast<float>(t->Y)};
    return {-1, -1};
}

}  // namespace

void PlayerGuideUI_UIView::OnOpen(const std::any&)
{
    auto* com = dynamic_cast<GUI_PlayerGuideUI*>(MainCom());
    if (!com || !com->m_guideType || !com->m_Hand || !com->m_GuideMove)
        throw std::runtime_error("PlayerGuideUI_UIView: the main component is not a GUI_PlayerGuideUI");
    // Stored after the checks, so a method that finds guideUI set may use the guide type
    // controller, the hand and its transition without testing them again.
    guideUI = com;
    com->m_EmptyBtn->onClick.Set([this] { Close(); });
    com->m_Back->onClick.Set([this] {
        // The background closes just the tile explanation; in the other modes a tap on it is
        // ignored, so the guide stays.
        if (GuideTypeShown() == TileInfo)
            Close();
    });
    com->m_CleanTile1->SetTouchable(false);
}

void PlayerGuideUI_UIView::OnShown()
{
    // The prop bar copy's buttons, bound each time the screen shows.
    GUI_StageBottomGuideCom* bar = PropBar();
    // The bar is found through PropBar(), which is null while its content is absent or of another
    // type; there is nothing to bind then.
    if (!bar)
        return;
    // The numbers 1 to 4 are prop ids, used again for the counts, the button states and the event
    // names.
    bar->m_ThemeBtn->onClick.Set([this] { OnPropButton(1); });
    bar->m_MagicBtn->onClick.Set([this] { OnPropButton(2); });
    bar->m_WashBtn->onClick.Set([this] { OnPropButton(3); });
    bar->m_WashBtn->IntervalTime = 0.5f;
    bar->m_TipBtn->onClick.Set([this] { OnPropButton(4); });
}

void PlayerGuideUI_UIView::OnHidden()
{
    if (GUI_PlayerGuideUI* com = guideUI.Get())
        com->m_GuideMove->Stop(false);
    // Without points HandPair reports no hand, and the Normal type stops the redraw in
    // UpdateByFrame, so nothing of this guide leaks into the next showing.
    handPoints.reset();
    shownTileType = TileTypeEnum::Normal;
}

int PlayerGuideUI_UIView::GuideTypeShown() const
{
    GUI_PlayerGuideUI* com = guideUI.Get();
    // The controller's page index is the guide type itself, as SetGuideType writes it; -1 means
    // the component is gone.
    return com ? com->m_guideType->selectedIndex() : -1;
}

void PlayerGuideUI_UIView::SetGuideType(GuideType type)
{
    GUI_PlayerGuideUI* com = guideUI.Get();
    if (!com)
        return;
    // Leaving the hand guide stops its animation and forgets its points. Entering it leaves both
    // alone, since ShowMoveGuide sets them right after.
    if (type != Move) {
        com->m_GuideMove->Stop(false);
        handPoints.reset();
    }
    // Any mode but TileInfo ends the live tile copy, which UpdateByFrame would otherwise go on
    // repainting.
    if (type != TileInfo)
        shownTileType = TileTypeEnum::Normal;
    com->m_guideType->SetSelectedIndex(type);
}

engine::Vec2 PlayerGuideUI_UIView::CellPoint(int32_t x, int32_t y) const
{
    // Needs a live guideUI, which is dereferenced unchecked: the callers test it first, HandPair
    // by way of GuideTypeShown.
    return GameViewManager::Instance().CellCentreIn(x, y, *guideUI.Get());
}

void PlayerGuideUI_UIView::OpenMask() { SetGuideType(Mask); }

void PlayerGuideUI_UIView::ShowMoveGuide(int32_t id1, int32_t id2)
{
    GUI_PlayerGuideUI* com = guideUI.Get();
    if (!com)
        return;
    SetGuideType(Move);
    const engine::Vec2 a = TileCell(id1), b = TileCell(id2);
    const engine::Vec2 p = CellPoint(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y));
    const engine::Vec2 q = CellPoint(static_cast<int32_t>(b.x), static_cast<int32_t>(b.y));
    // Kept so that HandPair can work out the cells from what is on screen, not from the tile ids.
    handPoints = std::pair{p, q};
    uikit::Transition& move = *com->m_GuideMove;
    // An earlier pair's animation may still be running, so it is stopped before its key positions
    // change.
    move.Stop(false);
    // Each start key gets the first tile's centre and each end key the second's, so one authored
    // animation fits any pair of cells.
    move.SetValue("StartPos1", {p.x, p.y});
    move.SetValue("StartPos2", {p.x, p.y});
    move.SetValue("StartPos3", {p.x, p.y});
    move.SetValue("EndPos1", {q.x, q.y});
    move.SetValue("EndPos2", {q.x, q.y});
    com->m_Hand->SetPosition(p);
    move.Play(-1, 0);
    const int32_t step = PlayerGuideManager::Instance().CurrentStep();
    // moveTexts has five entries, for steps 0 to 4; at any other step the text already shown
    // stays.
    if (step >= 0 && step < static_cast<int32_t>(std::size(moveTexts)))
        com->m_GuideMoveDesc->SetText(LanguageData::GetLocalization(moveTexts[step]));
}

void PlayerGuideUI_UIView::ShowErrorGuide(int32_t step)
{
    GUI_PlayerGuideUI* com = guideUI.Get();
    if (!com)
        return;
    SetGuideType(Error);
    LineDrawer& lines = LineDrawer::Instance();
    uikit::GObject* errorLines[] = {com->m_ErrorLine1, com->m_ErrorLine2, com->m_ErrorLine3, com->m_ErrorLine4};
    uikit::GObject* points[] = {com->m_ErrorPoint1, com->m_ErrorPoint2, com->m_ErrorPoint3};
    uikit::GObject* labels[] = {com->m_ErrorLabel2, com->m_ErrorLabel3, com->m_ErrorLabel4};
    // Step 4 shows the blocked straight line and every other step the path with three corners.
    // Both use the same line, point and label objects, so each branch also hides what the other
    // may have left visible.
    if (step == 4) {
        // Type A: the straight line between 8 and 7 runs into the tiles between them.
        for (uikit::GObject* o : errorLines)
            o->SetVisible(false);
        for (uikit::GObject* o : points)
            o->SetVisible(false);
        for (uikit::GObject* o : labels)
            o->SetVisible(false);
        const engine::Vec2 from = TileCell(7), to = TileCell(8);
        lines.LinkTowPos(from, to, com->m_ErrorLine1);
        com->m_ErrorLabel1->SetVisible(true);
        // Read after LinkTowPos has placed the line, so the label lands where the line now is.
        com->m_ErrorLabel1->SetPosition(com->m_ErrorLine1->x(), com->m_ErrorLine1->y());
        com->m_GuideMoveDesc->SetText(LanguageData::GetLocalization("引导错误挡住"));
    } else {
        // Type B: the path from 10 to 9 would need a third corner.
        com->m_ErrorLabel1->SetVisible(false);
        // Five stops make four segments: tile 10 to (1,0), on to (3,0), down to (3,2), then to
        // tile 9. The three inner stops, path[1] to path[3], are the corners marked below.
        const engine::Vec2 path[] = {TileCell(10), cornerB1, cornerB2, cornerB3, TileCell(9)};
        for (int i = 0; i < 4; ++i)
            lines.LinkTowPos(path[i], path[i + 1], errorLines[i]);
        for (int i = 0; i < 3; ++i) {
            const engine::Vec2 c = CellPoint(static_cast<int32_t>(path[i + 1].x), static_cast<int32_t>(path[i + 1].y));
            points[i]->SetPosition(c);
            points[i]->SetVisible(true);
            // Moving a child to the last index draws it over its siblings. The point goes first
            // and its label second, so the label ends up on top of both point and lines.
            com->SetChildIndex(*points[i], com->numChildren() - 1);
            labels[i]->SetVisible(true);
            // Right of the corner and above it, as y grows downwards: a corner at (400, 600) puts
            // its label at (458, 542).
            labels[i]->SetPosition(c.x + 58, c.y - 58);
            com->SetChildIndex(*labels[i], com->numChildren() - 1);
        }
        com->m_GuideMoveDesc->SetText(LanguageData::GetLocalization("引导错误三个弯"));
    }
    com->m_GuideStatic->Play();
}

// Lays the copy exactly over the real tile on the stage. The caller must have checked guideUI; if
// the stage has no component for the cell, the copy keeps its former place and look.
void PlayerGuideUI_UIView::PlaceTileCopy(const Tile& tile)
{
    GUI_PlayerGuideUI* com = guideUI.Get();
    GUI_TileItemCom* item = GameViewManager::Instance().TileCom(tile.X, tile.Y);
    auto* copy = dynamic_cast<GUI_TileItemCom*>(com->m_CleanTile1);
    if (!item || !copy)
        return;
    // Two opposite corners are converted because the stage may be scaled differently from this
    // view; their distance gives the size as seen here.
    const engine::Vec2 tl = item->TransformPoint({0, 0}, com);
    const engine::Vec2 br = item->TransformPoint({item->width(), item->height()}, com);
    copy->SetSize(item->width(), item->height());
    // A tile 100 wide whose corners lie 150 apart here gets scale 1.5. A zero width or height
    // would divide by zero, so that axis falls back to 1.
    copy->SetScale(item->width() > 0 ? (br.x - tl.x) / item->width() : 1, item->height() > 0 ? (br.y - tl.y) / item->height() : 1);
    copy->SetPosition(tl);
    ShowTileCopy(*copy, tile);
}

void PlayerGuideUI_UIView::ShowTileCopy(GUI_TileItemCom& copy, const Tile& tile)
{
    // Shared by the first placement and the per-frame redraw, so both paint the copy by the same
    // rules as the stage's tiles.
    GameViewManager::Instance().SetItemComInfo(copy, &tile);
    copy.SetTouchable(false);  // a picture of the tile: the tap belongs to the screen behind it
}

void PlayerGuideUI_UIView::ShowTileInfoGuide(TileTypeEnum tileType)
{
    GUI_PlayerGuideUI* com = guideUI.Get();
    if (!com)
        return;
    shownTileType = tileType;
    if (tileType == TileTypeEnum::Boom)
        GameManager::Instance().PauseSwitch(false);  // the bomb's countdown is seen live
    com->m_CleanTile1->SetTouchable(false);
    SetGuideType(TileInfo);
    shownTileType = tileType;
    MapManager& map = MapManager::Instance();
    // Any type other than Harmmer is handled as the bomb, for the tile here and for the text
    // below.
    const Tile* tile = map.GetTile(tileType == TileTypeEnum::Harmmer ? map.MapHarmmerId() : map.MapBoomId());
    const std::string text =
        LanguageData::GetLocalization(tileType == TileTypeEnum::Harmmer ? "锤子效果描述" : "炸弹爆炸描述");
    com->m_GuideDescBottom->SetText(text);
    com->m_GuideDescTop->SetText(text);
    // With no such tile on the map the copy is not moved, and the bubble is laid out around
    // wherever it stands.
    if (tile)
        PlaceTileCopy(*tile);
    const uikit::GObject& copy = *com->m_CleanTile1;
    // Decided after the copy is placed, since it depends on the copy's position. Both descriptions
    // hold the same text and exactly one is shown.
    const bool top = copy.y() >= lowTileY;
    com->m_GuideDescTop->SetVisible(top);
    com->m_GuideDescBottom->SetVisible(!top);
    // The bubble and its text sit just above or just below the tile.
    uikit::GObject& bubble = *com->m_DescBubble;
    // height() is unscaled, so the scale is applied to find the edge as seen: y 500, height 100
    // and scale 1.5 give 650.
    const float tileBottom = copy.y() + copy.height() * copy.scaleY();
    // With a bubble 200 high, a tile at y 1300 puts it at 1300 - 40 - 200 = 1060, and a tile whose
    // bottom is at 650 puts it at 690.
    const float bubbleY = top ? copy.y() - 40 - bubble.height() : tileBottom + 40;
    bubble.SetY(bubbleY);
    uikit::GObject& desc = top ? *com->m_GuideDescTop : *com->m_GuideDescBottom;
    // Centres the text in the bubble: a text 120 high in a bubble of 200 starts 40 below the
    // bubble's top.
    desc.SetY(bubbleY + (bubble.height() - desc.height()) * 0.5f);
}

void PlayerGuideUI_UIView::OnLanguage()
{
    if (GUI_PlayerGuideUI* com = guideUI.Get())
        UIExtension::SetLang(com->m_TapHint, "Menu");
}

void PlayerGuideUI_UIView::UpdateByFrame()
{
    GUI_PlayerGuideUI* com = guideUI.Get();
    // Just the bomb changes while it is explained, so the other guides cost nothing per frame.
    if (!com || shownTileType != TileTypeEnum::Boom)
        return;
    MapManager& map = MapManager::Instance();
    auto* copy = dynamic_cast<GUI_TileItemCom*>(com->m_CleanTile1);
    // The bomb is looked up anew each frame, so its current state is drawn; once it is gone from
    // the map the copy keeps its last picture.
    if (const Tile* bomb = map.GetTile(map.MapBoomId()); bomb && copy)
        ShowTileCopy(*copy, *bomb);
}

GUI_StageBottomGuideCom* PlayerGuideUI_UIView::PropBar() const
{
    GUI_PlayerGuideUI* com = guideUI.Get();
    return com ? dynamic_cast<GUI_StageBottomGuideCom*>(com->m_BottomCom->component()) : nullptr;
}

void PlayerGuideUI_UIView::ShowPropGuide(int32_t propId)
{
    GUI_PlayerGuideUI* com = guideUI.Get();
    GUI_StageBottomGuideCom* bar = PropBar();
    if (!com || !bar)
        return;
    SetGuideType(Prop);
    // The copy lies exactly on the stage's own prop bar.
    if (auto* stageBar = GameViewManager::Instance().BottomComponent(); stageBar && stageBar->parent()) {
        // The holder's corner is measured, not the bar's own, because it is the holder's
        // counterpart m_BottomCom that is moved here.
        const uikit::GObject& holder = *stageBar->parent();
        com->m_BottomCom->SetPosition(holder.TransformPoint({0, 0}, com));
    }
    // An id without a config row leaves the previous text in place.
    if (const XlsxInfo::PropInfo* prop = ConfigManager::Instance().propInfoDic().Find(propId))
        bar->m_TipText->SetText(LanguageData::GetLocalization(prop->desc));
    // Ids count from 1 and pages from 0, so prop 3 selects page 2; max keeps an id of 0 or less on
    // page 0.
    bar->m_guidetype->SetSelectedIndex(std::max(0, propId - 1));
    RefreshPropButton(*bar->m_ThemeBtn, 1);
    RefreshPropButton(*bar->m_MagicBtn, 2);
    RefreshPropButton(*bar->m_WashBtn, 3);
    RefreshPropButton(*bar->m_TipBtn, 4);
}

void PlayerGuideUI_UIView::RefreshPropButton(GUI_BottomBtn& button, int32_t propId)
{
    PlayerPropInfo& props = PlayerDataManager::Instance().propInfo();
    const int32_t count = props.GetPropNum(propId);
    const bool tip = LineDrawer::Instance().TipShowing();
    button.m_num->SetText(std::to_string(count));
    // Page 1 marks a prop the player has run out of; a count below zero is treated like zero.
    button.m_free->SetSelectedIndex(count <= 0 ? 1 : 0);
    // Page 1 of m_canUse goes with a tap OnPropButton would refuse. For prop 2 that is a hint
    // showing, or at least one owned with no bomb on the map; with none owned and no hint it stays
    // on page 0. Prop 4 has no case here, so its page is left alone.
    if (propId == 1 || propId == 3)
        button.m_canUse->SetSelectedIndex(tip ? 1 : 0);
    else if (propId == 2)
        button.m_canUse->SetSelectedIndex(tip ? 1 : (count > 0 && !MapManager::Instance().HasBoom()) ? 1 : 0);
}

void PlayerGuideUI_UIView::OnPropButton(int32_t propId)
{
    // Slot 0 is a filler so that the prop id can index the table directly; ids must stay within 0
    // to 4.
    static const char* const events[] = {"", "click_photo", "click_bomb", "click_sort", "click_hint"};
    // Traced before the checks, so refused taps are counted too.
    AnalysisController::TraceEvent(events[propId], "");
    if (LineDrawer::Instance().TipShowing())
        return;
    PlayerPropInfo& props = PlayerDataManager::Instance().propInfo();
    if (propId == 2 && props.GetPropNum(2) > 0 && !MapManager::Instance().HasBoom())
        return;  // a bomb-clear owned and no bomb ticking: nothing to clear
    props.OnUseProp(propId);
    Close();
}

std::optional<PlayerGuideUI_UIView::HandCells> PlayerGuideUI_UIView::HandPair() const
{
    // Needs both the mode and the points, so a hand left from an earlier guide is never reported.
    if (GuideTypeShown() != Move || !handPoints)
        return std::nullopt;
    // The cells whose centres lie under the hand's two points, as a person would see them.
    const MapManager& map = MapManager::Instance();
    const auto nearest = [&](engine::Vec2 p) {
        // Stays (-1, -1) when the map has no cells; otherwise the strict comparison below keeps
        // the first cell found on a tie.
        std::pair<int, int> best{-1, -1};
        float bestD = 1e9f;
        for (int32_t y = 0; y < map.VirtualRowNum(); ++y)
            for (int32_t x = 0; x < map.VirtualColumNum(); ++x) {
                const engine::Vec2 c = CellPoint(x, y);
                const float d = std::hypot(c.x - p.x, c.y - p.y);
                if (d < bestD) {
                    bestD = d;
                    best = {x, y};
                }
            }
        return best;
    };
    const auto [x1, y1] = nearest(handPoints->first);
    const auto [x2, y2] = nearest(handPoints->second);
    // x and y are set together, so testing x is enough to tell that no cell was found.
    if (x1 < 0 || x2 < 0)
        return std::nullopt;
    return HandCells{x1, y1, x2, y2};
}

namespace guideplayer {
std::optional<PlayerGuideUI_UIView::HandCells> HandPair()
{
    if (!UIManager::HasInstance())
        return std::nullopt;
    const auto* view = UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>();
    return view ? view->HandPair() : std::nullopt;
}

std::optional<boardrules::Move> HandMove()
{
    const auto cells = HandPair();
    if (!cells)
        return std::nullopt;
    // The same cells as HandPair, in the form the board rules take.
    return boardrules::Move{cells->x1, cells->y1, cells->x2, cells->y2};
}

std::string CloseTap()
{
    if (!UIManager::HasInstance())
        return {};
    const auto* view = UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>();
    const int type = view ? view->GuideTypeShown() : -1;
    // Each mode names the button whose handler closes it: Back reacts in TileInfo alone, while
    // EmptyBtn closes without a condition. The mask, the hand and the error picture give no path,
    // so a player that follows this waits.
    if (type == PlayerGuideUI_UIView::TileInfo)
        return "PlayerGuideUI_UIView/Back";
    if (type == PlayerGuideUI_UIView::Prop)
        return "PlayerGuideUI_UIView/EmptyBtn";
    return {};
}

bool CoversBoard()
{
    if (!UIManager::HasInstance())
        return false;
    const auto* view = UIManager::Instance().GetShowingUI<PlayerGuideUI_UIView>();
    // The hand guide is the exception because the player has to make the shown move on the board
    // beneath it.
    return view && view->GuideTypeShown() != PlayerGuideUI_UIView::Move;
}
}  // namespace guideplayer
