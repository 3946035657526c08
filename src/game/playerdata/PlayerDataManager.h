// The player's progress and currencies. Created on first use under the persistent root.
// Main thread only.
#pragma once

#include "game/core/Singletons.h"

class PlayerDataManager : public SingletonManager<PlayerDataManager> {
public:
    // Resets the daily counters when the calendar day has changed.
    void OnCrossDay();

protected:
    void Init() override;
};
