// The UI layer's side of the model seam (game/core/ModelViews.h): each request of a
// model opens its screen through UIManager, by type. The entry point of the game (and every
// test that plays through the screens) installs it once. Main thread only.
#pragma once

#include "game/core/ModelViews.h"

namespace screens {
// Installs the screens' implementation of ModelViews for the run (again: no change).
void InstallModelViews();
// The implementation itself, for tests that wrap it.
ModelViews& UIModelViews();
}  // namespace screens
