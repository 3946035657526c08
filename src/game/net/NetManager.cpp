#include "game/net/NetManager.h"

#include "game/infra/Dbg.h"

void NetManager::PassMission(std::function<void()> /*onDone*/, std::function<void()> onFail, int32_t levelId)
{
    passRequests.push_back(levelId);
    Dbg::LogError("NetManager: cannot report level " + std::to_string(levelId) + ", no game server client in this build");
    if (onFail)
        onFail();
}
