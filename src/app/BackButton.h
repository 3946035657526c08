// The phone's back button (Esc on a desktop): during a level it opens the pause screen;
// elsewhere it closes the topmost screen that has a close button, as that button would.
#pragma once

namespace engine {
class World;
}

namespace backbutton {
void Install(engine::World& world);
}
