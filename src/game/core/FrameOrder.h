// The order in which the managers take their per-frame step, written down here rather than
// left to whichever Instance() ran first: the model moves before what shows it. A manager names
// its place (static constexpr FrameOrder frameOrder) and takes it when it is made (the
// singleton base's Init); every other component (the
// start-up object, effects, server exchanges, the built-in player) steps after them in
// creation order.
#pragma once

enum class FrameOrder : int {
    TimerManager = -60,       // timers due this frame fire first
    PlayerDataManager = -50,  // energy and the other clocks of the account
    GameManager = -40,        // the level clock, the bomb's countdown
    ControlManager = -30,     // at most one board instruction, once the board is free
    LineDrawer = -20,         // the lines and stars of what the board did
    UIManager = -10,          // the views' per-frame and per-second ticks, showing all of it
};
