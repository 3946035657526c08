// Star boxes: stars earned in levels accumulate for ever (entry Stars) and box n is reached at
// 20 × n stars; BoxId is the last box opened (0 before the first). Opening always opens the
// highest box reached, so boxes passed over while several were pending are not opened on
// their own. Owned by PlayerDataManager. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class PlayerDataManager;

class StarBoxInfo {
public:
    explicit StarBoxInfo(PlayerDataManager& owner) : owner(owner) {}

    int32_t StarNum() const;
    int32_t GetBoxId() const;
    // Stars shown toward the next box.
    int32_t StarShowNum() const;
    bool CanGetBox() const;
    // The box a player opening now gets: Stars / 20.
    int32_t BoxToOpen() const;
    // End of a won level, with the level record's star thresholds and the final score: adds
    // one star per threshold the score reaches; true when a box is due.
    bool OnSettlement(const std::vector<int32_t>& starThresholds, int32_t score);
    // The same for the level just won (GameManager's level record and score).
    bool OnSettlement();
    // Opens box id: stores BoxId and pays its props (in list order) and coins. A box missing
    // from the table is reported and changes nothing.
    void OnGetBox(int32_t id);

private:
    PlayerDataManager& owner;
};
