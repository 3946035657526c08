// A test world made ready to talk to the development server as the game does at start-up: the
// desktop host with its adverts loaded at once and closable after a moment, the platform facade,
// a fresh account record and event bus, and the client configuration that names the server.
#pragma once

#include <string>

#include "DevServer.h"
#include "engine/World.h"
#include "game/infra/Messenger.h"
#include "game/net/HttpUtils.h"
#include "game/net/UserInfo.h"
#include "game/platform/AdController.h"
#include "game/platform/PlatformController.h"
#include "host/DesktopHost.h"

namespace testnet {

// The installed host; false in configRead when the client configuration cannot be read.
inline host::DesktopHost& PrepareOnlineWorld(engine::World& world, const DevConfig& config, bool& configRead,
                                             const std::string& clientConf = {})
{
    AdController::ResetForNewRun();
    PlatformController::ResetForNewRun();
    host::DesktopHostOptions ho;
    ho.dataDir = config.dir.string();
    ho.adsReadyAtOnce = true;
    ho.interstitialCloseAfter = 0.2;
    host::DesktopHost& desktop = host::DesktopHost::Install(world, ho);
    PlatformController::Init();
    UserInfo::Reset();
    Messenger::Cleanup();
    configRead = HttpUtils::LoadClientConfig(clientConf.empty() ? config.ClientConf() : clientConf);
    return desktop;
}

}  // namespace testnet
