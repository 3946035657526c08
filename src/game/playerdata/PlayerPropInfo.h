// Stand-in for the player's prop info until the player-data version lands. CheckShowGetUI
// should open the prop offer when the player owns none of the prop; prop counts and the
// offer screen are not in this build, so it only keeps the request (tests read it).
#pragma once

#include <cstdint>
#include <vector>

class PlayerPropInfo {
public:
    static void CheckShowGetUI(int32_t propId) { Checks().push_back(propId); }
    static std::vector<int32_t>& Checks()
    {
        static std::vector<int32_t> checks;
        return checks;
    }
};
