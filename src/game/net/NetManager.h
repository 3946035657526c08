// Stand-in for the game server client until the net version lands: there is no server
// connection in this build, so PassMission cannot report the pass; it logs that and calls
// onFail. A manager under the persistent root; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/core/Singletons.h"

class NetManager : public SingletonManager<NetManager> {
public:
    void PassMission(std::function<void()> onDone, std::function<void()> onFail, int32_t levelId);
    // Levels reported so far (tests read them).
    const std::vector<int32_t>& PassRequests() const { return passRequests; }

private:
    std::vector<int32_t> passRequests;
};
