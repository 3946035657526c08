// The stage's side of the board-view seam (game/level/BoardView.h): every request of the board
// and level logic goes to GameViewManager or LineDrawer. The game's entry (and the tests that
// show the stage) install it once. Main thread only.
#pragma once

#include "game/level/BoardView.h"

namespace stage {
// Installs the stage as the board's view for the run (again: no change).
void InstallBoardView();
BoardView& StageBoardView();
}  // namespace stage
