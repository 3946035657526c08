// The client of the game server. Only the energy spend exists so far, and it is not connected
// yet: a request is logged as unsent and neither callback runs.
#pragma once

#include <functional>

#include "game/core/Singletons.h"
#include "game/infra/Dbg.h"

class NetManager : public SingletonManager<NetManager> {
public:
    // Asks the server to spend one energy point; success runs once it has.
    void CostStrength(std::function<void()> success, std::function<void()> error)
    {
        (void)success;
        (void)error;
        Dbg::LogError("CostStrength: the game server client is not built yet; nothing sent");
    }
};
