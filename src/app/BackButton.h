// The phone's back button (Esc on a desktop): during a level it opens the pause screen;
// elsewhere it closes the topmost screen that has a close button, as that button would.
#pragma once

namespace engine {
class World;
}

namespace backbutton {
// Takes the world's back presses at the start of each frame.
void Install(engine::World& world);
// What one back press does, now.
void Press();
// True while a back press taps a close button (a recording keeps the press, not that tap).
bool Pressing();
}
