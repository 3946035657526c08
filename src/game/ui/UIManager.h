// Stand-in for the UI manager (owned by the UI toolkit work): only what the sound controller
// calls. The UI toolkit's click sounds do not exist here yet, so switching them does nothing.
#pragma once

#include "game/core/Singletons.h"

class UIManager : public SingletonManager<UIManager> {
public:
    // Switches the toolkit's own click sounds to match SoundController::IsSoundOn().
    void SetCommonSoundSwitch() {}
};
