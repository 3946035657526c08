// The player's progress and currencies. Created on first use under the persistent root.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/core/Singletons.h"

class PlayerDataManager : public SingletonManager<PlayerDataManager> {
public:
    // Resets the daily counters when the calendar day has changed.
    void OnCrossDay();

    // Stand-ins until the account record is wired: the level is the stored "LevelId"
    // (1 when nothing is stored or no store is open); OnLevelUp stores the next one and
    // does nothing without a store.
    int32_t GetPlayerLevel() const;
    void OnLevelUp();

protected:
    void Init() override;
};
