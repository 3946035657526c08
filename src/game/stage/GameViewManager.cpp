/*
 * Turns the board model into tile items and plays the animations that go with its changes.
 * OnViewInit binds the stage's UI objects, BuildMap then sizes the list and fills it with one item
 * per cell, and SetItemComInfo paints each cell from its model tile. Taps travel from the list
 * through OnItemClicked to ControlManager, which owns the selection and calls back for its looks.
 * The clear, slide, bomb and hammer methods animate those same items and find them by cell through
 * TileCom. A coroutine counts idle seconds and shakes the prop buttons, sharing its counters with
 * BuildMap and ShowClearEffect.
 */
#include "game/stage/GameViewManager.h"

#include <cmath>

#include "engine/World.h"
#include "game/config/ConfigManager.h"
#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"
#include "game/infra/Format.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/ControlManager.h"
#include "game/level/GameManager.h"
#include "game/level/MapManager.h"
#include "game/level/PlayerGuideManager.h"
#include "game/localisation/LanguageData.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/SoundController.h"
#include "game/playerdata/TimeHelper.h"
#include "game/stage/LineDrawer.h"
#include "game/stage/StageEffects.h"
#include "game/ui/bindings/GameStage/GameStageBinder.h"
#include "uikit/GRoot.h"
#include "uikit/UIPackage.h"

using namespace GameStage;

namespace {

constexpr const char* StagePackage = "GameStage";

// A UI pointer can be null or belong to an object already disposed; both count as gone, and
// callers then skip their work.
bool Usable(const uikit::GObject* o) { return o && !o->isDisposed(); }

// The resource URL of a tile picture: the skin's name followed by the value ("A" + 7 → "A7").
std::string TileIconUrl(int32_t value)
{
    // Empty cells and removed tiles have a value of 0 or below and no picture, so the skin table
    // is not searched for them.
    if (value <= 0)
        return {};
    // The skin is looked up on each call, so a changed SkinId shows on a cell the next time that
    // cell is refreshed.
    const auto* skin = ConfigManager::Instance().skinInfoDic().Find(GameManager::Instance().SkinId);
    if (!skin)
        return {};
    return uikit::UIPackage::GetItemURL(StagePackage, skin->name + std::to_string(value));
}

}  // namespace

// --- binding ---

void GameViewManager::OnViewInit(GUI_GameStage& gameStageCom)
{
    tileCom = gameStageCom.m_TileCom;
    tileList = tileCom ? tileCom->m_TileList : nullptr;
    // Each bar sits in a holder whose content is reached through component(). If the holder is
    // missing or its content has another type the handle stays empty, and the methods that use
    // that bar return early; only the tile list is required below.
    topCom = dynamic_cast<GUI_StageTopCom*>(gameStageCom.m_TopCom ? gameStageCom.m_TopCom->component() : nullptr);
    bottomCom =
        dynamic_cast<GUI_StageBottomCom*>(gameStageCom.m_BottomCom ? gameStageCom.m_BottomCom->component() : nullptr);
    if (!tileCom || !tileList) {
        Dbg::LogError("GameViewManager: the stage has no TileCom/TileList");
        return;
    }
    hammer1 = tileCom->m_Hammer1;
    hammer2 = tileCom->m_Hammer2;
    // What flies over the board never takes a tap meant for a tile.
    for (uikit::GObject* o : {static_cast<uikit::GObject*>(tileCom->m_Hammer1), static_cast<uikit::GObject*>(tileCom->m_Hammer2),
                              static_cast<uikit::GObject*>(tileCom->m_ClearEffect1),
                              static_cast<uikit::GObject*>(tileCom->m_ClearEffect2), static_cast<uikit::GObject*>(tileCom->m_Boom)})
        if (o)
            o->SetTouchable(false);
    // The event carries the clicked item, not its cell; OnItemClicked works the cell index out
    // from the item's place in the list.
    itemClicks = tileList->onClickItem.Subscribe([this](uikit::EventContext& c) {
        if (auto* item = static_cast<uikit::GObject*>(c.data))
            OnItemClicked(*item);
    });
    LineDrawer::Instance().InitCom(*tileCom, topCom.Get());
    // The loop never ends and reads bottomCom afresh on each pass, so it also serves a stage bound
    // later. A second loop would make the idle counts fall twice as fast, hence the flag.
    if (!idleLoopStarted) {
        idleLoopStarted = true;
        StartRoutine(PropIdleLoop(), "PropIdleLoop");
    }
    clearEffect1 = tileCom->m_ClearEffect1;
    clearEffect2 = tileCom->m_ClearEffect2;
    // The models are loaded once here and stay hidden; ShowClearEffect only moves, shows and
    // replays them.
    for (auto* e : {clearEffect1.Get(), clearEffect2.Get()})
        if (e) {
            stageeffects::LoadModelEffect(*e, "ClesrEffect");
            e->SetVisible(false);
        }
    tileItems.clear();
    selectedItem.Reset();
}

// --- layout ---

GameViewManager::Layout GameViewManager::ComputeLayout(float areaWidth, float areaHeight, int32_t rows,
                                                       int32_t columns)
{
    // rows and columns are the real counts without the border. The smaller of the two fits wins so
    // the board fits both ways: fits of 120 by width and 100 by height give a cell of 100, and 8
    // columns then make the list 1000 wide, the extra two cells being the border.
    Layout l;
    const float byWidth = areaWidth / (static_cast<float>(columns) + GameConfig::CoefGameStageAdaptationWidth);
    const float byHeight = areaHeight / static_cast<float>(rows);
    l.cell = std::min(byWidth, byHeight);
    l.width = l.cell * static_cast<float>(columns + 2);
    l.height = l.cell * static_cast<float>(rows + 2);
    // Neighbouring items overlap by 4 units at the design cell size of 194.
    l.gap = static_cast<int>(std::nearbyint(l.cell / 194.0f * -4.0f));
    return l;
}

// Needs a bound stage, which BuildMap checks. It takes the real row and column counts, because
// ComputeLayout adds the border itself, while CreateTileItems uses the bordered counts.
void GameViewManager::LayoutTileList()
{
    const engine::Vec2 screen = engine::World::Current().input().screenSize;
    Dbg::LogFormat("cur screen info :  {0}X{1} ", static_cast<int>(screen.x), static_cast<int>(screen.y));
    const auto* area = tileCom->m_ScaleImg;
    Dbg::LogFormat("cur tileCom ScaleImg info :  {0}X{1} ", static_cast<int>(area->width()), static_cast<int>(area->height()));
    const Layout l = ComputeLayout(area->width(), area->height(), MapManager::RowNum(), MapManager::ColumNum());
    tileList->SetSize(l.width, l.height);
    // The list stays centred on the board area whatever its new size.
    tileList->SetPosition(area->x() + (area->width() - l.width) * 0.5f, area->y() + (area->height() - l.height) * 0.5f);
    tileList->SetLineGap(l.gap);
    tileList->SetColumnGap(l.gap);
}

// Adds the items row by row, so an item's child index equals its slot in tileItems, y *
// itemColumns + x. Tap handling relies on that order. Pooled items may still carry the looks of
// their last use, so UpgradeMap has to repaint them afterwards.
void GameViewManager::CreateTileItems()
{
    tileList->RemoveChildrenToPool();
    itemRows = MapManager::VirtualRowNum();
    itemColumns = MapManager::VirtualColumNum();
    tileList->SetLineCount(itemRows);
    tileList->SetColumnCount(itemColumns);
    tileItems.assign(static_cast<size_t>(itemRows * itemColumns), {});
    for (int32_t y = 0; y < itemRows; ++y)
        for (int32_t x = 0; x < itemColumns; ++x)
            tileItems[static_cast<size_t>(y * itemColumns + x)] =
                dynamic_cast<GUI_TileItemCom*>(&tileList->AddItemFromPool());
    // Later code converts item positions to other spaces, so the list is laid out now rather than
    // at some later update.
    tileList->EnsureLayout();
}

// Builds the view for the current model board. Without a bound stage only the unlock flags and
// idle counts are set.
void GameViewManager::BuildMap()
{
    if (Bound()) {
        // Nothing of the last board's hammers and effects stays over the new one.
        for (uikit::GObject* o : {static_cast<uikit::GObject*>(hammer1.Get()), static_cast<uikit::GObject*>(hammer2.Get()),
                                  static_cast<uikit::GObject*>(clearEffect1.Get()),
                                  static_cast<uikit::GObject*>(clearEffect2.Get())})
            if (o)
                o->SetVisible(false);
        // The order matters: items need the list's size and gaps, painting needs the items, and
        // PlayDisplayAni hides move groups that painting has just made visible.
        LayoutTileList();
        CreateTileItems();
        UpgradeMap();
        PlayDisplayAni();
    }
    PlayerPropInfo& props = PlayerDataManager::Instance().propInfo();
    // The unlock flags are read only here, so a prop unlocked during a board starts its reminder
    // with the next BuildMap.
    hintUnlocked = props.PropIsUnLock(4);
    shuffleUnlocked = props.PropIsUnLock(3);
    ResetIdleCounts();
}

// Restarts the hint and shuffle countdowns. A locked prop gets Never, the largest int32, which at
// one step a second takes about 68 years to run out. The bomb countdown is left as it is.
void GameViewManager::ResetIdleCounts()
{
    hintIdleCount = hintUnlocked ? GameConfig::TipPropCountTip : Never;
    shuffleIdleCount = shuffleUnlocked ? GameConfig::WashPropCountTip : Never;
}

void GameViewManager::PlayDisplayAni()
{
    for (int32_t y = 0; y < itemRows; ++y)
        for (int32_t x = 0; x < itemColumns; ++x) {
            GUI_TileItemCom* item = TileCom(x, y);
            if (!item || MapManager::Instance().GetPosValue(x, y) <= 0)
                continue;
            item->m_MoveGroup->SetVisible(false);
            // The delay grows along the diagonals, so the tiles open in a wave from the top left
            // corner: cell (1, 1) starts at once, cell (3, 2) after 3 * OpenAniTime.
            item->m_Display->Play(1, static_cast<float>(y + x - 2) * GameConfig::OpenAniTime);
        }
}

int32_t GameViewManager::Columns() const { return itemColumns; }

// Returns null for a cell outside the bordered board, and for every cell before the first board is
// built, as both counts are then 0. Both axes need checking: with 10 columns, (10, 0) would
// otherwise land on slot 10, which is cell (0, 1).
GUI_TileItemCom* GameViewManager::TileCom(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= itemColumns || y >= itemRows)
        return nullptr;
    return tileItems[static_cast<size_t>(y * itemColumns + x)].Get();
}

// --- showing cells ---

void GameViewManager::UpgradeMap()
{
    for (int32_t y = 0; y < itemRows; ++y)
        for (int32_t x = 0; x < itemColumns; ++x)
            RefreshCell(x, y);
}

void GameViewManager::UpgradePos(int32_t x, int32_t y) { RefreshCell(x, y); }

void GameViewManager::RefreshCell(int32_t x, int32_t y)
{
    if (GUI_TileItemCom* item = TileCom(x, y))
        SetItemComInfo(*item, MapManager::Instance().GetTile(x, y));
}

// Repaints an item completely from its tile, so it also undoes what an earlier tile, a slide or a
// tutorial lock left on it. A null tile is treated as value -1.
void GameViewManager::SetItemComInfo(GUI_TileItemCom& item, const Tile* tile)
{
    const int32_t v = tile ? tile->Value : -1;
    // Only a negative value selects state 1. A value of 0 keeps state 0 but gets no icon.
    item.m_state->SetSelectedIndex(v < 0 ? 1 : 0);
    item.m_icon->SetURL(TileIconUrl(v));
    item.m_MoveGroup->SetVisible(true);
    // OnMapAni slides the move group away from its place; this brings it home once the cell shows
    // its new tile.
    item.m_MoveGroup->SetPosition(item.m_MovePos->xy());
    // A removed tile keeps its kind in the model; its cell shows nothing of it (no hammer, no bomb).
    const bool onBoard = tile && v > 0;
    int type = onBoard ? static_cast<int>(tile->TileType) : 0;
    // A bomb tile is drawn as a plain one while the map reports no bomb.
    if (type == static_cast<int>(TileTypeEnum::Boom) && !MapManager::Instance().HasBoom())
        type = 0;
    item.m_type->SetSelectedIndex(type);
    // Touch is switched back on first, so a cell the tutorial locked earlier is freed unless the
    // check below locks it again.
    item.SetTouchable(true);
    if (tile) {
        const PlayerGuideManager& guide = PlayerGuideManager::Instance();
        // During the level 1 tutorial, tiles that may not be used yet get type 3 in place of the
        // one chosen above and take no touches.
        if (GameManager::Instance().LevelId == 1 && guide.InGameGuide() && !guide.TileCanOperate(tile->Id)) {
            item.m_type->SetSelectedIndex(3);
            item.SetTouchable(false);
        }
    }
    const bool boom = onBoard && tile->TileType == TileTypeEnum::Boom;
    if (boom) {
        // The second icon shows the same picture, filled by the bomb's time. The fill is set here
        // only, so it moves on when the cell is refreshed.
        item.m_iconBoom->SetURL(item.m_icon->url());
        item.m_iconBoom->SetFillAmount(MapManager::Instance().GetBoomTime());
        // The animation loops until stopped. The check keeps a repeated refresh from starting it
        // over.
        if (!item.m_Boom_2->playing())
            item.m_Boom_2->Play(-1, 0);
    } else if (item.m_Boom_2->playing()) {
        item.m_Boom_2->Stop();
    }
    const bool hammer = onBoard && tile->TileType == TileTypeEnum::Harmmer;
    if (hammer) {
        if (!item.m_Harmmer->playing())
            item.m_Harmmer->Play(-1, 0);
    } else if (item.m_Harmmer->playing()) {
        item.m_Harmmer->Stop();
    }
    item.m_Debug->SetText("");
}

// --- taps ---

bool GameViewManager::ItemTouchable(int32_t x, int32_t y) const
{
    return ControlManager::Instance().CellTouchable(x, y);
}

void GameViewManager::OnTileClick(int32_t x, int32_t y)
{
    MapManager& map = MapManager::Instance();
    if (!map.Board().InBoard(x, y))
        return;
    if (GUI_TileItemCom* item = Bound() ? TileCom(x, y) : nullptr) {
        // A finger on the item's centre: the root finds what is under it, as for a real touch.
        tileList->EnsureLayout();
        // The click passes through the UI root, so it comes back through onClickItem and
        // OnItemClicked. An item that is covered or not touchable does not get it, unlike with the
        // direct TapTile call below.
        uikit::GRoot::Instance().SimulateClick(item->LocalToRoot(item->m_Pos->xy()));
        return;
    }
    ControlManager::Instance().TapTile(x, y);
}

void GameViewManager::OnItemClicked(uikit::GObject& item)
{
    if (!tileList)
        return;
    // The child index doubles as the cell index: with 10 columns, index 23 is x = 3, y = 2. A
    // negative index means the item is not a direct child of the list.
    const int index = tileList->GetChildIndex(item);
    if (index >= 0)
        ControlManager::Instance().TapIndex(index);
}

int32_t GameViewManager::SelectedIndex() const { return ControlManager::Instance().SelectedIndex(); }
int32_t GameViewManager::SelectedValue() const { return ControlManager::Instance().SelectedValue(); }

void GameViewManager::OnSelectionMoved(int32_t x, int32_t y, bool animate)
{
    // The old item has to be cancelled before selectedItem is replaced, since PlayCancelAni acts
    // on whatever is stored there. It plays even when animate is false.
    if (selectedItem)
        PlayCancelAni();
    selectedItem = TileCom(x, y);
    if (animate)
        PlaySelectAni();
}

// Sets the list's own selected entry only; selectedItem stays the same and no animation is
// replayed.
void GameViewManager::OnSelectionKept(int32_t index)
{
    if (tileList)
        tileList->SetSelectedIndex(index);
}

void GameViewManager::PlaySelectAni()
{
    if (GUI_TileItemCom* item = selectedItem.Get(); Usable(item))
        item->m_SelectAni->Play();
}

void GameViewManager::PlayCancelAni()
{
    GUI_TileItemCom* item = selectedItem.Get();
    if (!Usable(item))
        return;
    // The select animation is stopped first so that it and the cancel animation do not drive the
    // item at the same time.
    if (item->m_SelectAni->playing())
        item->m_SelectAni->Stop();
    item->m_CancelAni->Play();
}

// Only forwards to the owner of the selection. The visual part is OnSelectionCleared, which
// ControlManager asks for.
void GameViewManager::ClearSelection() { ControlManager::Instance().ClearSelection(); }

void GameViewManager::OnSelectionCleared()
{
    // Must come before the reset below, which drops the item this animation plays on.
    PlayCancelAni();
    if (tileList)
        tileList->ClearSelection();
    selectedItem.Reset();
}

void GameViewManager::LinkFailed() { ControlManager::Instance().LinkFailed(); }

void GameViewManager::ShakeBoard()
{
    if (tileCom)
        tileCom->m_shake->Play();
}

// --- clearing ---

void GameViewManager::ShowClearEffect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int effect)
{
    SoundController::Instance().PlaySound(7, false, 1.0f);
    for (auto* e : {clearEffect1.Get(), clearEffect2.Get()})
        if (e)
            e->SetVisible(false);
    // A cleared pair shows the player is not stuck, so the reminders start counting from the
    // beginning.
    ResetIdleCounts();
    PlayClearAni(x1, y1);
    PlayClearAni(x2, y2);
    // With effect 0 the tiles still play their clear animation, but both rings stay hidden. Other
    // values are not told apart here.
    if (effect == 0)
        return;
    const std::pair<int32_t, int32_t> cells[2] = {{x1, y1}, {x2, y2}};
    uikit::GComponent* effects[2] = {clearEffect1.Get(), clearEffect2.Get()};
    for (int i = 0; i < 2; ++i) {
        GUI_TileItemCom* item = TileCom(cells[i].first, cells[i].second);
        if (!item)
            continue;
        item->m_type->SetSelectedIndex(0);
        if (uikit::GComponent* e = effects[i]; e && e->parent()) {
            // The ring is emitted at the holder's graph: that point goes on the cell's centre.
            const engine::Vec2 centre = CellCentreIn(cells[i].first, cells[i].second, *e->parent());
            const engine::Vec2 at = stageeffects::EmitterOffset(*e);
            // Shifts the holder so that its emitter, not its corner, meets the cell centre: a
            // centre of (300, 200) and an emitter offset of (50, 40) put the holder at (250, 160).
            e->SetPosition(centre.x - at.x, centre.y - at.y);
            e->SetVisible(true);
            stageeffects::ReplayModelEffect(*e);
        }
    }
}

// Plays two animations in a row: SelectAndClear, then Clear. The tile is not repainted until Clear
// reaches its "Clear" hook, and it then shows whatever the model holds at that moment.
void GameViewManager::PlayClearAni(int32_t x, int32_t y)
{
    GUI_TileItemCom* item = TileCom(x, y);
    if (!item)
        return;
    item->m_Clear->SetHook("Clear", [this, x, y] { RefreshCell(x, y); });
    // The callback keeps a handle, not a raw pointer, because the item may be gone by the time the
    // first animation ends.
    engine::Handle<GUI_TileItemCom> h(item);
    item->m_SelectAndClear->Play([h] {
        if (GUI_TileItemCom* i = h.Get(); Usable(i))
            i->m_Clear->Play();
    });
}

// With the pivot as anchor, the position already refers to the pivot and no shift is needed.
// Otherwise it is the top left corner, so half the size comes off: a 100 by 80 object on centre
// (300, 200) goes to (250, 160).
void GameViewManager::PlaceOnCell(uikit::GObject& obj, int32_t x, int32_t y)
{
    if (!obj.parent())
        return;
    const engine::Vec2 p = CellCentreIn(x, y, *obj.parent());
    // Effects and hammers are centred on the cell.
    obj.SetPosition(p.x - obj.width() * (obj.pivotAsAnchor() ? 0.0f : 0.5f),
                    p.y - obj.height() * (obj.pivotAsAnchor() ? 0.0f : 0.5f));
}

engine::Vec2 GameViewManager::CellCentreIn(int32_t x, int32_t y, const uikit::GObject& space) const
{
    GUI_TileItemCom* item = TileCom(x, y);
    if (!item)
        return {};
    // A pending layout would give the item's old position, so it is settled before the point is
    // converted.
    if (tileList)
        tileList->EnsureLayout();
    return item->m_Pos->TransformPoint({0, 0}, &space);
}

// --- sliding ---

void GameViewManager::OnMapAni()
{
    MapManager& map = MapManager::Instance();
    for (int32_t y = 0; y < itemRows; ++y)
        for (int32_t x = 0; x < itemColumns; ++x) {
            GUI_TileItemCom* item = TileCom(x, y);
            if (!item)
                continue;
            try {
                if (map.GetPosValue(x, y) > 0) {
                    if (item->m_Harmmer->playing())
                        item->m_Harmmer->Stop();
                    if (item->m_Boom_2->playing())
                        item->m_Boom_2->Stop();
                    // The target cell comes from the map's temporary positions, not from the
                    // tile's present place.
                    const engine::Vec2 to = map.TestInTempPos(x, y);
                    GUI_TileItemCom* target = TileCom(static_cast<int32_t>(to.x), static_cast<int32_t>(to.y));
                    if (!target)
                        throw std::runtime_error("no slide target for " + std::to_string(x) + "," + std::to_string(y));
                    // The end point is expressed in this item's own space, because the move group
                    // is positioned inside the item.
                    const engine::Vec2 end = target->m_MovePos->TransformPoint({0, 0}, item);
                    item->m_MoveGroup->TweenMove(end, GameConfig::MapSideTime - 0.05f).SetEase(uikit::EaseType::QuadOut);
                } else {
                    item->m_icon->SetURL("");
                }
            } catch (const std::exception& e) {
                // Caught per cell, so one tile without a target is logged and the others still
                // slide.
                Dbg::LogError(e.what());
            }
        }
}

void GameViewManager::MaskSwitch(bool on)
{
    if (tileCom && tileCom->m_Mask)
        tileCom->m_Mask->SetVisible(on);
}

void GameViewManager::PlayThemeAni()
{
    for (int32_t y = 0; y < itemRows; ++y)
        for (int32_t x = 0; x < itemColumns; ++x)
            if (GUI_TileItemCom* item = TileCom(x, y); item && MapManager::Instance().GetPosValue(x, y) > 0)
                item->m_Theme->Play();
}

void GameViewManager::PlayBoomAni(const std::function<void()>& done)
{
    GUI_BoomEffect* boom = tileCom ? tileCom->m_Boom : nullptr;
    if (!boom) {
        // Without the effect object there is nothing to wait for, so done runs at once and the
        // caller's sequence goes on.
        if (done)
            done();
        return;
    }
    const Tile* bomb = MapManager::Instance().GetTile(MapManager::Instance().MapBoomId());
    // If the bomb's tile is not found, the effect plays wherever it was last placed.
    if (bomb)
        PlaceOnCell(*boom, bomb->X, bomb->Y);
    boom->SetVisible(true);
    engine::Handle<GUI_BoomEffect> h(boom);
    boom->m_Effect->Play([h, done] {
        if (h)
            h->SetVisible(false);
        if (done)
            done();
    });
}

// --- hammer ---

void GameViewManager::HarmmerStart()
{
    // Both hammers start on the same cell; HarmmerAni then sends each to its own target.
    const engine::Vec2 start = MapManager::Instance().HarmmerStartPos();
    for (GUI_HarmmerCom* h : {hammer1.Get(), hammer2.Get()})
        if (h) {
            PlaceOnCell(*h, static_cast<int32_t>(start.x), static_cast<int32_t>(start.y));
            h->SetVisible(true);
        }
}

// Flies the hammer to the cell, plays its hit animation there and then hides it. The handle is
// checked again at each stage, because the hammer may disappear while an animation runs.
void GameViewManager::FlyHammer(GUI_HarmmerCom* hammer, int32_t x, int32_t y)
{
    if (!hammer || !hammer->parent())
        return;
    const engine::Vec2 p = CellCentreIn(x, y, *hammer->parent());
    const engine::Vec2 end{p.x - hammer->width() * 0.5f, p.y - hammer->height() * 0.5f};
    engine::Handle<GUI_HarmmerCom> h(hammer);
    hammer->TweenMove(end, GameConfig::HammerFlyTime).SetEase(uikit::EaseType::QuadInOut).OnComplete([h] {
        if (!h)
            return;
        h->m_Hit->Play([h] {
            if (h)
                h->SetVisible(false);
        });
    });
}

void GameViewManager::HarmmerAni()
{
    // One value holds both targets: x and y are the first hammer's cell, z and w the second's.
    const auto& t = MapManager::Instance().HarmmerTarget();
    FlyHammer(hammer1.Get(), static_cast<int32_t>(t.x), static_cast<int32_t>(t.y));
    FlyHammer(hammer2.Get(), static_cast<int32_t>(t.z), static_cast<int32_t>(t.w));
}

// --- top bar ---

void GameViewManager::OnTimeInfo()
{
    GUI_StageTopCom* top = topCom.Get();
    if (!Usable(top))
        return;
    GUI_TimeCom* time = top->m_TimeCom;
    // The fraction is cut off, so 30.9 seconds counts as 30 and starts the warning, and 0.5 counts
    // as 0 and stops it.
    const auto seconds = static_cast<int32_t>(GameManager::Instance().GameTime);
    time->m_TimeText->SetText(TimeHelper::TimeFormatShort(seconds));
    if (seconds >= 1 && seconds <= 30) {
        if (!time->m_TimeTip->playing())
            time->m_TimeTip->Play(-1, 0);
    } else if (time->m_TimeTip->playing()) {
        time->m_TimeTip->Stop();
    }
}

void GameViewManager::InitLevelData()
{
    GUI_StageTopCom* top = topCom.Get();
    if (!Usable(top))
        return;
    const int32_t level = GameManager::Instance().LevelId;
    // The label's data is the localisation key of a text that takes the level number.
    top->m_LevelText->SetText(fmtx::Format(LanguageData::GetLocalization(top->m_LevelText->data), level));
    const auto* record = ConfigManager::Instance().levelInfoDic().Find(level);
    GUI_StarProgressBar* bar = top->m_StarProgress;
    // Filled before OnProgressInfo runs below, which lights the stars through these handles.
    starComs = {bar->m_Star1, bar->m_Star2, bar->m_Star3};
    if (record && record->star.size() >= 3) {
        const float last = static_cast<float>(record->star.back());
        for (size_t i = 0; i < 3; ++i) {
            // Places each star in proportion to its threshold: thresholds 100, 200 and 400 put the
            // stars at a quarter, half and the full distance between the start and end positions.
            const float x = static_cast<float>(record->star[i]) / last *
                                (GameConfig::StarStageEndPosX - GameConfig::StarStageStartPosX) +
                            GameConfig::StarStageStartPosX;
            starComs[i]->SetPosition(x, GameConfig::StarStagePosY);
        }
    }
    OnTimeInfo();
    // Emptied first, so the tween that follows fills the bar from zero rather than from the last
    // level's value.
    bar->SetValue(0);
    OnProgressInfo(0.1f);
}

void GameViewManager::OnProgressInfo(float duration)
{
    GUI_StageTopCom* top = topCom.Get();
    if (!Usable(top))
        return;
    try {
        const auto* record = ConfigManager::Instance().levelInfoDic().Find(GameManager::Instance().LevelId);
        // A level without thresholds is logged by the catch below, and the bar and stars keep
        // their state.
        if (!record || record->star.empty())
            throw std::runtime_error("OnProgressInfo: level " + std::to_string(GameManager::Instance().LevelId) +
                                     " has no star thresholds");
        const int32_t last = record->star.back();
        // Capping the score at the last threshold keeps the bar at 100 or less. With thresholds
        // 100, 200 and 400, a score of 250 gives 62.5 and a score of 450 gives 100.
        const int32_t score = std::min(GameManager::Instance().Score, last);
        top->m_StarProgress->TweenValue(static_cast<float>(score * 100) / static_cast<float>(last), duration);
        for (size_t k = 0; k < starComs.size() && k < record->star.size(); ++k)
            if (GUI_StarCom* s = starComs[k].Get())
                s->m_get->SetSelectedIndex(score < record->star[k] ? 1 : 0);
    } catch (const std::exception& e) {
        Dbg::LogError(e.what());
    }
}

// --- the prop reminder ---

engine::Routine GameViewManager::PropIdleLoop()
{
    for (;;) {
        co_await engine::WaitForSeconds(1.0f);
        GUI_StageBottomCom* bottom = bottomCom.Get();
        // Without a usable bottom bar the second is not counted, so the countdowns stand still.
        if (!Usable(bottom))
            continue;
        // The count drops before the test, so a count of 3 shakes the button on the third pass. It
        // then starts again and the reminder repeats until a pair is cleared. This and the shuffle
        // count also run during a pause.
        if (--hintIdleCount <= 0) {
            bottom->m_TipBtn->m_Shake->Play();
            hintIdleCount = hintUnlocked ? GameConfig::TipPropCountTip : Never;
        }
        if (--shuffleIdleCount <= 0) {
            bottom->m_WashBtn->m_Loop->Play();
            shuffleIdleCount = shuffleUnlocked ? GameConfig::WashPropCountTip : Never;
        }
        if (MapManager::Instance().HasBoom() && !GameManager::Instance().IsPause) {
            // This count falls only while a bomb is on the board and the game is not paused. It
            // starts at 0, so the first such pass plays the reminder straight away; after that it
            // waits BoomPropCountTip passes.
            if (--bombIdleCount <= 0) {
                bottom->m_MagicBtn->m_Loop->Play();
                bombIdleCount = GameConfig::BoomPropCountTip;
            }
        }
    }
}
