/*
 * Turns taps and queued instructions into changes of MapManager's board and times the steps that
 * follow. A tap runs from TapTile through TapIndex, OnTileSelect and TileIsSame to DoLink, which
 * removes the pair and starts a routine that may shift the board and ends in CheckMap. CheckMap
 * refreshes the hint pair, settles a win or has a dead board shuffled. The busy flag, set with
 * MapManager's OnMapAni, spans these routines; while it is up, taps are dropped and the
 * instruction queue waits.
 */
#include "game/level/ControlManager.h"

#include "game/board/BoardJudge.h"
#include "game/config/ConfigManager.h"
#include "game/core/GameConfig.h"
#include "game/infra/Dbg.h"
#include "game/infra/Messenger.h"
#include "game/infra/MsgDefine.h"
#include "game/level/BoardView.h"
#include "game/level/GameManager.h"
#include "game/level/MapManager.h"
#include "game/level/PlayerGuideManager.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerPropInfo.h"
#include "game/playerdata/SoundController.h"

using engine::Routine;
using engine::Vec2;
using engine::WaitForSeconds;
using engine::WaitFrames;

namespace {
Vec2 CellOf(int32_t x, int32_t y) { return {static_cast<float>(x), static_cast<float>(y)}; }
// Built from the board as it is at each call, so no judge outlives a change of the tiles.
boardrules::BoardJudge Judge() { return boardrules::JudgeOf(MapManager::Instance().Board()); }
}  // namespace

// --- taps and the selection ----------------------------------------------------------------

bool ControlManager::CellTouchable(int32_t x, int32_t y) const
{
    const Tile* tile = MapManager::Instance().GetTile(x, y);
    // Empty cells pass, because TapIndex has its own answer to a tap on them.
    if (!tile || tile->Value < 0)
        return true;
    const GameManager& game = GameManager::Instance();
    const PlayerGuideManager& guide = PlayerGuideManager::Instance();
    // Only the guide on level 1 restricts taps, and then to the tiles it lets the player operate.
    return !(game.LevelId == 1 && guide.InGameGuide() && !guide.TileCanOperate(tile->Id));
}

void ControlManager::TapTile(int32_t x, int32_t y)
{
    if (!MapManager::Instance().Board().InBoard(x, y) || !CellTouchable(x, y))
        return;
    // Cells are numbered row by row: with 10 columns, (3, 2) is 23, and TapIndex gets back 23 % 10
    // = 3 and 23 / 10 = 2.
    TapIndex(y * MapManager::VirtualColumNum() + x);
}

void ControlManager::TapIndex(int32_t index)
{
    // Happens before the checks below, so even a tap that is then dropped ends the pause.
    GameManager::Instance().IsPause = false;
    MapManager& map = MapManager::Instance();
    if (map.MapAni()) {
        ClearSelection();
        return;
    }
    const int32_t columns = MapManager::VirtualColumNum();
    const int32_t x = index % columns, y = index / columns;
    const int32_t v = map.GetPosValue(x, y);
    if (v > 0) {
        // A second tap on the held tile changes nothing; it stays selected.
        if (index == selectedIndex)
            return;
        // A tile that may complete a pair is not animated.
        BoardView::Get().OnSelectionMoved(x, y, v != selectedValue);
        // Stored before OnTileSelect, which may link the pair and clear the selection; stored
        // after it, these would bring a removed tile back as selected.
        selectedIndex = index;
        selectedValue = v;
        OnTileSelect(x, y, v);
        return;
    }
    // A tap on an empty cell does not cost the player the held tile.
    if (selectedIndex >= 0)
        BoardView::Get().OnSelectionKept(selectedIndex);
    else
        ClearSelection();
}

void ControlManager::ClearSelection()
{
    // The selection is kept twice, as index and value for the view and as X1, Y1, Value1 and
    // Select for pairing; both must be reset together.
    BoardView::Get().OnSelectionCleared();
    selectedIndex = -1;
    selectedValue = -1;
    OnSelectClear();
}

void ControlManager::LinkFailed()
{
    ClearSelection();
    BoardView::Get().ShakeBoard();
}

void ControlManager::OnTileSelect(int32_t x, int32_t y, int32_t value)
{
    SoundController::Instance().PlaySound(3 /* RemoveOneGroup */, false, 1.0f);
    // Select is true while a first tile is held, so this tap supplies the second and the pair is
    // judged at once.
    if (Select) {
        X2 = x;
        Y2 = y;
        Value2 = value;
        Select = false;
        TileIsSame();
    } else {
        X1 = x;
        Y1 = y;
        Value1 = value;
        Select = true;
    }
}

void ControlManager::TileIsSame()
{
    if (Value1 == Value2 && (X1 != X2 || Y1 != Y2)) {
        // Fills LinkType, Z1 and Z2, which DoLink then draws from, so the test has to come first.
        if (TileIsLink(X1, Y1, X2, Y2)) {
            DoLink(X1, Y1, X2, Y2);
            ClearSelection();
            PlayerGuideManager::Instance().OnOperateAdd(true);
        } else {
            LinkFailed();
            PlayerGuideManager::Instance().OnOperateAdd(false);
        }
        return;
    }
    // Another value (or the same cell): the newer tile becomes the held one.
    X1 = X2;
    Y1 = Y2;
    Value1 = Value2;
    X2 = Y2 = Value2 = 0;
    // The next tap is again a second tile: tapping values 3, 5, 5 compares 3 with 5, then the two
    // fives.
    Select = true;
}

void ControlManager::OnSelectClear()
{
    X1 = Y1 = Value1 = -1;
    Select = false;
}

// --- judge -------------------------------------------------------------------------------

bool ControlManager::X_Link(int32_t x1, int32_t x2, int32_t y) const { return Judge().X_Link(x1, x2, y); }
bool ControlManager::Y_Link(int32_t x, int32_t y1, int32_t y2) const { return Judge().Y_Link(x, y1, y2); }
bool ControlManager::OneCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Vec2& corner) const
{
    return Judge().OneCornerLink(x1, y1, x2, y2, corner);
}
bool ControlManager::OneCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    return Judge().OneCornerLink(x1, y1, x2, y2);
}
bool ControlManager::TwoCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Vec2& nearSecond,
                                   Vec2& nearFirst) const
{
    return Judge().TwoCornerLink(x1, y1, x2, y2, nearSecond, nearFirst);
}
bool ControlManager::TwoCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    return Judge().TwoCornerLink(x1, y1, x2, y2);
}

bool ControlManager::TileIsLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Starts from the present fields, so an output that the judge leaves unwritten keeps its old
    // value.
    boardrules::LinkOutputs out{LinkType, Z1, Z2};
    const bool linked = Judge().TileIsLink(x1, y1, x2, y2, out);
    LinkType = out.LinkType;
    Z1 = out.Z1;
    Z2 = out.Z2;
    return linked;
}

bool ControlManager::HintTileIsLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The same test as TileIsLink, written to the hint's own fields so that it leaves the line of
    // the player's link alone.
    boardrules::LinkOutputs out{HintLinkType, HintZ1, HintZ2};
    const bool linked = Judge().TileIsLink(x1, y1, x2, y2, out);
    HintLinkType = out.LinkType;
    HintZ1 = out.Z1;
    HintZ2 = out.Z2;
    return linked;
}

// --- removal and follow-up ---------------------------------------------------------------

void ControlManager::DoLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Counted before ShiftByStep looks up the direction; AutoPlayer's use of LinkStep() + 1 relies
    // on this order.
    ++linkStep;
    BoardView::Get().DrawLine(CellOf(x1, y1), CellOf(x2, y2), LinkType, Z1, Z2, false);
    MapManager& map = MapManager::Instance();
    // Read before the removal, so that the comparison at the end can tell whether this link
    // changed the bomb's presence.
    const bool hadBoom = map.HasBoom();
    const bool hammer = map.LinkedTileint(x1, y1, x2, y2, 1);
    // The coordinates came in by value, so clearing the fields leaves the routines below with the
    // right cells.
    X1 = X2 = Y1 = Y2 = Value1 = Value2 = 0;
    // Raised before the routine starts, so no tap or queued instruction gets in before the
    // follow-up is done.
    map.OnMapAni(true);
    // One follow-up is started, not both: HammerRoutine starts AfterLinkRoutine itself once its
    // own pair is gone.
    if (hammer)
        StartRoutine(HammerRoutine(x1, y1, x2, y2), "HammerRoutine");
    else
        StartRoutine(AfterLinkRoutine(x1, y1, x2, y2), "AfterLinkRoutine");
    if (map.HasBoom() != hadBoom)
        Messenger::Broadcast(MsgDefine::PropStageInfo);
}

bool ControlManager::ShiftByStep()
{
    const MergeDirEnum dir = CurrentMergeDir();
    // Center means that the tiles stay put, and the caller can then check the board around the
    // removed cells.
    if (dir == MergeDirEnum::Center)
        return false;
    MapManager::Instance().MergeMapByDir(dir);
    return true;
}

Routine ControlManager::AfterLinkRoutine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The board model shifts at once; the waits below give the clear effect and the slide time to
    // play before SyncMerge.
    if (ShiftByStep()) {
        co_await WaitForSeconds(GameConfig::TileClearAniTime);
        ClearSelection();
        BoardView::Get().OnMapAni();
        co_await WaitForSeconds(0.45f);
        MapManager::Instance().SyncMerge();
        co_await WaitFrames(3);
        // After a shift the old coordinates no longer mark the gaps, so -1 is passed for all four.
        CheckMap(-1, -1, -1, -1);
    } else {
        co_await WaitFrames(1);
        CheckMap(x1, y1, x2, y2);
    }
    // Lowered last, after CheckMap has stored the new hint pair, so that an instruction waiting in
    // the queue finds the current one.
    MapManager::Instance().OnMapAni(false);
}

// --- board check -------------------------------------------------------------------------

void ControlManager::ChangeLinkMap(int32_t x, int32_t y)
{
    boardrules::ChangeLinkMap(MapManager::Instance().Board(), x, y);
}

boardrules::HintPair ControlManager::HintFields() const
{
    return boardrules::HintPair{HintX1, HintY1, HintX2, HintY2, {HintLinkType, HintZ1, HintZ2}};
}

void ControlManager::StoreHint(const boardrules::HintPair& hint)
{
    HintX1 = hint.X1;
    HintY1 = hint.Y1;
    HintX2 = hint.X2;
    HintY2 = hint.Y2;
    HintLinkType = hint.Link.LinkType;
    HintZ1 = hint.Link.Z1;
    HintZ2 = hint.Link.Z2;
}

void ControlManager::CheckMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The pair makes a round trip: copied from the fields, updated by the rules and stored back
    // before the outcome is acted on.
    boardrules::HintPair hint = HintFields();
    const auto outcome = boardrules::CheckMap(MapManager::Instance().Board(), x1, y1, x2, y2, hint);
    StoreHint(hint);
    switch (outcome) {
    case boardrules::CheckOutcome::Playable:
        Dbg::Log("不是死局，游戏继续");
        break;
    case boardrules::CheckOutcome::Cleared:
        Dbg::Log("游戏结束，恭喜过关");
        GameManager::Instance().OnGameSettlement(GameSettlementEnum::Win);
        break;
    case boardrules::CheckOutcome::PlayableAfterRebuild:
        Dbg::Log("死局，重新检测");
        Dbg::Log("不是死局，游戏继续");
        break;
    case boardrules::CheckOutcome::Dead:
        Dbg::Log("死局，重新检测");
        Dbg::Log("死局,重新排列");
        // The shuffle is queued, not run here, because the calling routine still holds the busy
        // flag. RearrangeRoutine calls CheckMap again, so a board that is still dead is shuffled
        // once more.
        AddInstructDelay(InstructEnum::RearrangeAuto, 1.0f);
        break;
    }
}

void ControlManager::StopBoardRoutines()
{
    // These must match the names given to StartRoutine. Delayed instructions and prop offers are
    // not in the list and keep running.
    for (const char* name : {"AfterLinkRoutine", "HammerRoutine", "CleanBoomRoutine", "RearrangeRoutine"})
        StopRoutine(name);
}

// --- schedule ----------------------------------------------------------------------------

void ControlManager::InitMergeStepInfos()
{
    linkStep = 0;
    const int32_t id = GameManager::Instance().LevelId;
    const XlsxInfo::LevelInfo* level = ConfigManager::Instance().levelInfoDic().Find(id);
    std::vector<std::string> bad;
    // A level that is not in the table starts with an empty step list.
    schedule.Init(level ? level->step : std::vector<std::string>{}, &bad);
    for (const std::string& entry : bad)
        Dbg::LogError("level " + std::to_string(id) + ": step entry \"" + entry + "\" has no \"_\", skipped");
}

// --- bomb clearer and hammer -------------------------------------------------------------

void ControlManager::CleanBoomProp()
{
    if (!MapManager::Instance().HasBoom())
        return;
    MapManager::Instance().OnMapAni(true);
    StartRoutine(CleanBoomRoutine(), "CleanBoomRoutine");
}

Routine ControlManager::CleanBoomRoutine()
{
    // Clearing the bomb counts as a step, like a link, and so decides which shift follows.
    ++linkStep;
    co_await WaitForSeconds(GameConfig::ClearBoomPropTime);
    // Looked up after the wait, because the bomb may have gone during it.
    const boardrules::Vec4 pair = MapManager::Instance().GetBoomPairs();
    if (pair.IsZero()) {
        // The bomb went off meanwhile: nothing left to clear.
        MapManager::Instance().OnMapAni(false);
        // The flag is lowered by hand on this path, since no AfterLinkRoutine will follow to do
        // it.
        co_return;
    }
    const auto x1 = static_cast<int32_t>(pair.x), y1 = static_cast<int32_t>(pair.y);
    const auto x2 = static_cast<int32_t>(pair.z), y2 = static_cast<int32_t>(pair.w);
    co_await WaitForSeconds(GameConfig::ClearBoomTime);
    BoardView::Get().FlyStars({CellOf(x1, y1), CellOf(x2, y2)});
    MapManager::Instance().LinkedTileint(x1, y1, x2, y2, 1);
    // From here AfterLinkRoutine owns the busy flag and lowers it; this routine goes on alongside
    // it with the messages.
    StartRoutine(AfterLinkRoutine(x1, y1, x2, y2), "AfterLinkRoutine");
    Messenger::Broadcast(MsgDefine::PropStageInfo);
    co_await WaitForSeconds(0.1f);
    PlayerDataManager::Instance().propInfo().CheckShowGetUI(2);
}

Routine ControlManager::HammerRoutine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // DoLink has already removed the linked pair at (x1, y1) and (x2, y2); what follows removes a
    // second pair, the hammer's target.
    BoardView::Get().HarmmerStart();
    co_await WaitForSeconds(GameConfig::HammerInitTime);
    BoardView::Get().HarmmerAni();
    co_await WaitForSeconds(GameConfig::HammerFlyTime);
    MapManager& map = MapManager::Instance();
    const boardrules::Vec4 t = map.HarmmerTarget();
    const auto tx1 = static_cast<int32_t>(t.x), ty1 = static_cast<int32_t>(t.y);
    const auto tx2 = static_cast<int32_t>(t.z), ty2 = static_cast<int32_t>(t.w);
    BoardView::Get().FlyStars({CellOf(tx1, ty1), CellOf(tx2, ty2)});
    map.LinkedTileint(tx1, ty1, tx2, ty2, 0);
    // AfterLinkRoutine is handed just the hammer's cells, so the cells of the linked pair are
    // dealt with here.
    ChangeLinkMap(x1, y1);
    ChangeLinkMap(x2, y2);
    map.OnMapAni(true);
    StartRoutine(AfterLinkRoutine(tx1, ty1, tx2, ty2), "AfterLinkRoutine");
}

// --- instruction queue -------------------------------------------------------------------

void ControlManager::Update()
{
    // At most one instruction starts in a frame, and one that raises the busy flag holds back
    // those behind it.
    if (instructQueue.empty() || MapManager::Instance().MapAni())
        return;
    const InstructEnum next = instructQueue.front();
    instructQueue.pop_front();
    switch (next) {
    case InstructEnum::Rearrange:
        // The flag decides whether RearrangeRoutine ends with the prop check; the automatic
        // shuffle below passes false and skips it.
        RearrangeMap(true);
        break;
    case InstructEnum::CleanBoom:
        CleanBoomProp();
        break;
    case InstructEnum::HintLink:
        ShowHint();
        break;
    case InstructEnum::ChangeSkin:
        ChangeSkinProp();
        break;
    case InstructEnum::AutoLink:
        AutoLinkHint();
        break;
    case InstructEnum::RearrangeAuto:
        RearrangeMap(false);
        break;
    }
}

void ControlManager::AddInstructDelay(InstructEnum instruction, float seconds)
{
    StartRoutine(DelayedInstructRoutine(instruction, seconds), "DelayedInstructRoutine");
}

Routine ControlManager::DelayedInstructRoutine(InstructEnum instruction, float seconds)
{
    // The delay runs before queueing, so the instruction may wait longer still if the board is
    // busy by then.
    co_await WaitForSeconds(seconds);
    AddInstruct(instruction);
}

void ControlManager::RearrangeMap(bool check)
{
    MapManager::Instance().OnMapAni(true);
    StartRoutine(RearrangeRoutine(check), "RearrangeRoutine");
}

Routine ControlManager::RearrangeRoutine(bool check)
{
    MapManager::Instance().ReBuildMap();
    // The cells hold other tiles after the rebuild, so a selection made before it would point at
    // the wrong one.
    ClearSelection();
    BoardView::Get().OnMapAni();
    co_await WaitForSeconds(0.45f);
    MapManager::Instance().SyncMerge();
    co_await WaitFrames(1);
    co_await WaitFrames(1);
    // Checked while the board is still busy, and without cells, as a shuffle removes no pair.
    CheckMap(-1, -1, -1, -1);
    MapManager::Instance().OnMapAni(false);
    co_await WaitForSeconds(0.1f);
    if (check)
        PlayerDataManager::Instance().propInfo().CheckShowGetUI(3);
}

bool ControlManager::HintPairLinks() const
{
    return boardrules::PairLinks(MapManager::Instance().Board(), HintX1, HintY1, HintX2, HintY2);
}

bool ControlManager::WaitForHintPair(InstructEnum instruction)
{
    // Tested against the present board, since the stored pair may date from before a change. False
    // lets the caller go on; true tells it to stop, whether the instruction was queued again or
    // dropped.
    if (HintPairLinks())
        return false;
    // A dead board keeps the last board's pair until its shuffle: the instruction waits for
    // the shuffled board's pair rather than point at (or remove) tiles that are no pair. On
    // a board that is over (cleared, or lost) there is no pair to wait for.
    if (!GameManager::Instance().IsOver)
        AddInstruct(instruction);
    return true;
}

void ControlManager::ShowHint()
{
    if (WaitForHintPair(InstructEnum::HintLink))
        return;
    // The last argument marks the line as a hint, for which the default view sends no stars.
    BoardView::Get().DrawLine(CellOf(HintX1, HintY1), CellOf(HintX2, HintY2), HintLinkType, HintZ1, HintZ2,
                                    true);
    StartRoutine(OfferPropLater(4), "OfferPropLater");
}

void ControlManager::ChangeSkinProp()
{
    GameManager::Instance().ChangeSkin();
    BoardView::Get().UpgradeMap();
    StartRoutine(OfferPropLater(1), "OfferPropLater");
}

void ControlManager::AutoLinkHint()
{
    // Update has checked this already; the test covers calls that do not come through the queue.
    if (MapManager::Instance().MapAni())
        return;
    if (WaitForHintPair(InstructEnum::AutoLink))
        return;
    X1 = HintX1;
    Y1 = HintY1;
    X2 = HintX2;
    Y2 = HintY2;
    // DoLink draws its line from these fields and not from the hint's, so the hint's path is
    // copied over first. No new TileIsLink is needed, as WaitForHintPair has just confirmed the
    // pair.
    LinkType = HintLinkType;
    Z1 = HintZ1;
    Z2 = HintZ2;
    DoLink(HintX1, HintY1, HintX2, HintY2);
}

Routine ControlManager::OfferPropLater(int32_t propId)
{
    co_await WaitForSeconds(0.2f);
    PlayerDataManager::Instance().propInfo().CheckShowGetUI(propId);
}
