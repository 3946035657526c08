// Energy ("体力"), the cost of starting a level. The values are the account's (UserInfo:
// Strength, MaxStrength, LeftRecoverStrengthMilliseconds, RecoverStrengthMilliseconds,
// DailyADStrength, AdvStrength); between server answers the client only counts the refill,
// on the server clock UserInfo::Ts(). Owned by PlayerDataManager. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class FreaquencyInfo {
public:
    int32_t GetPlayerFrequency() const;
    int32_t GetPlayerFrequencyLimit() const;
    bool FrequencyIsFull() const;
    // Takes the server clock as the refill's reference; called whenever a login or
    // registration answer has been applied. Any other answer that replaces the time to the
    // next point is noticed by CheckAddFrequency, which takes the reference then.
    void SyncGetTime();
    // Milliseconds to the next point, never below 0.
    double GetLeftTime() const;
    // The refill timer as the energy widgets show it: the localised "Max" when full, else the
    // whole seconds left as "mm:ss".
    std::string TimerText() const;
    // Every frame: adds the point that has fallen due, then starts the next period (or stops
    // the refill at the cap).
    void CheckAddFrequency();
    // With energy left, asks the server to spend one and runs action when it has; with none,
    // opens the energy screen instead.
    void UseFrequencyToDo(std::function<void()> action);
    // Advert energy claims left today, and the energy one claim gives.
    int32_t GetFreeCount() const;
    int32_t FreeAddCount() const;

    int64_t SyncTime() const { return syncTime; }

private:
    int64_t syncTime = 0;
    double trackedLeft = 0; // the time to the next point as last synchronised or set here
};
