// Game backgrounds 1 to 20: the one in use (entry GameBackground) and the unlocked ones
// (entry UnLockBackGrounds, a JSON array of ids, [1] on a fresh install). Owned by
// PlayerDataManager. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class BackGroundInfo {
public:
    int32_t CurBackGround() const;
    // Uses background id when it is another one than now; "OnThemeChange" is broadcast then.
    void OnChangeBack(int32_t id);
    // The unlocked ids. Unreadable stored text is reported and reads as [1].
    std::vector<int32_t> GetUnlockBacks() const;
    bool IsUnlocked(int32_t id) const;
    // Unlocks id when it is not yet (stores the list, opens the background screen as new);
    // "OnThemeChange" is broadcast in every case.
    void OnUnlockBack(int32_t id);
};
