// ControlManager turns taps into removals: the selection, the link-path judge, the removal
// and its follow-up routine (shift, re-sync, board check), the shift schedule, and the queue
// of board instructions (shuffle, bomb clear, hint, skin change, auto-link). Routines it
// starts are owned by it and end with it. A scene singleton; main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "game/board/BoardCheck.h"
#include "game/board/InstructEnum.h"
#include "game/board/LinkEnums.h"
#include "game/board/MergeSchedule.h"
#include "game/core/FrameOrder.h"
#include "game/core/Singletons.h"

class ControlManager : public SceneSingleton<ControlManager> {
public:
    static constexpr FrameOrder frameOrder = FrameOrder::ControlManager;

    // --- selection (-1 after a clear, 0 after a removal) ---
    bool Select = false;
    int32_t X1 = -1, Y1 = -1, Value1 = -1;
    int32_t X2 = 0, Y2 = 0, Value2 = 0;
    // Result of the last successful player judgement.
    LineLinkType LinkType = LineLinkType::NonePoint;
    engine::Vec2 Z1, Z2;
    // The pair the last board check found, for hints and auto-link.
    LineLinkType HintLinkType = LineLinkType::NonePoint;
    int32_t HintX1 = 0, HintY1 = 0, HintX2 = 0, HintY2 = 0;
    engine::Vec2 HintZ1, HintZ2;

    // --- taps (from the board view, or straight in without one) ---
    // A tap on cell (x, y) that did not come through a tile item: ignored outside the board
    // and on a tile the tutorial locks.
    void TapTile(int32_t x, int32_t y);
    // A tap on the cell of index y * VirtualColumNum + x: selects an occupied cell, keeps the
    // selection on a tap on an empty one, clears it while the board is busy.
    void TapIndex(int32_t index);
    // Whether a tap on (x, y) reaches the board (a tile the tutorial locks takes none).
    bool CellTouchable(int32_t x, int32_t y) const;
    // Drops the selection (and its looks).
    void ClearSelection();
    // Two tiles that do not link: the selection goes and the board shakes.
    void LinkFailed();
    int32_t SelectedIndex() const { return selectedIndex; }
    int32_t SelectedValue() const { return selectedValue; }

    // A tap on an occupied cell (x, y) holding value (TapIndex filters busy boards, the
    // selected tile and empty cells).
    void OnTileSelect(int32_t x, int32_t y, int32_t value);
    void OnSelectClear();
    void TileIsSame();

    // --- the judge (reads MapManager's board, changes nothing on it) ---
    bool X_Link(int32_t x1, int32_t x2, int32_t y) const;
    bool Y_Link(int32_t x, int32_t y1, int32_t y2) const;
    bool OneCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2, engine::Vec2& corner) const;
    bool OneCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool TwoCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2, engine::Vec2& nearSecond,
                       engine::Vec2& nearFirst) const;
    bool TwoCornerLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool TileIsLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2);      // writes LinkType, Z1, Z2
    bool HintTileIsLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // writes the Hint* fields

    // --- the board check ---
    void ChangeLinkMap(int32_t x, int32_t y);
    void CheckMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // Stops the last board's removal, hammer, bomb-clear and shuffle routines (a new board
    // replaces it). Delayed instructions and prop offers go on.
    void StopBoardRoutines();

    // --- shift schedule ---
    void InitMergeStepInfos();
    const boardrules::MergeSchedule& Schedule() const { return schedule; }
    int32_t LinkStep() const { return linkStep; }
    MergeDirEnum CurrentMergeDir() const { return schedule.DirOf(linkStep); }

    // --- instruction queue ---
    void AddInstruct(InstructEnum instruction) { instructQueue.push_back(instruction); }
    void AddInstructDelay(InstructEnum instruction, float seconds);
    bool AllInstruceEnd() const { return instructQueue.empty(); }
    size_t QueuedInstructs() const { return instructQueue.size(); }
    void RearrangeMap(bool check);

    // The dispatcher: at most one instruction per frame, only while the board is free.
    void Update() override;

private:
    void DoLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool ShiftByStep();
    engine::Routine AfterLinkRoutine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    engine::Routine HammerRoutine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void CleanBoomProp();
    engine::Routine CleanBoomRoutine();
    engine::Routine RearrangeRoutine(bool check);
    // The remembered pair is two live equal tiles the judge still links (false on a dead
    // board until its shuffle, and on a cleared one).
    bool HintPairLinks() const;
    // True when the remembered pair does not link: the instruction goes back to the end of
    // the queue while the level runs, and is dropped once it is over.
    bool WaitForHintPair(InstructEnum instruction);
    void ShowHint();
    void ChangeSkinProp();
    void AutoLinkHint();
    engine::Routine DelayedInstructRoutine(InstructEnum instruction, float seconds);
    engine::Routine OfferPropLater(int32_t propId);
    boardrules::HintPair HintFields() const;
    void StoreHint(const boardrules::HintPair& hint);

    int32_t selectedIndex = -1;
    int32_t selectedValue = -1;
    int32_t linkStep = 0;
    boardrules::MergeSchedule schedule;  // mergeSteps and defaultMergeDir
    std::deque<InstructEnum> instructQueue;
};
