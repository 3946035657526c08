// A test world made ready to talk to the development server as the game does at start-up: the
// desktop host with its adverts loaded at once and closable after a moment, the platform facade,
// a fresh account record and event bus, and the client configuration that names the server;
// and the game's first calls to the server (its time, registering, logging in), stepped by the
// fixture's own way of waiting for an answer.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "DevServer.h"
#include "engine/World.h"
#include "game/infra/Messenger.h"
#include "game/net/HttpUtils.h"
#include "game/net/NetManager.h"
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

// Steps one frame at a time, in real time, until done() holds; false when `seconds` passed first
// (server answers take real time).
inline bool StepFramesUntil(engine::World& world, const std::function<bool()>& done, double seconds = 10.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        world.StepFrames(1);
    }
    return true;
}

// How a fixture waits: steps its world until the condition holds; false when it gave up.
using StepUntilFn = std::function<bool(const std::function<bool()>& done)>;
using NetCall = std::function<void(NetManager::Action success, NetManager::Action error)>;

// Makes a call with success and error callbacks and waits until one of them ran; true when only
// the success did.
inline bool Answered(const StepUntilFn& stepUntil, const NetCall& call)
{
    int ok = 0, failed = 0;
    call([&] { ++ok; }, [&] { ++failed; });
    return stepUntil([&] { return ok + failed > 0; }) && ok == 1 && failed == 0;
}

// Forgets the server's time, asks for it and waits until the account record has it.
inline bool SyncTime(const StepUntilFn& stepUntil)
{
    UserInfo::serverBaseMs = 0;
    NetManager::Instance().GetUnixTime({}, {});
    return stepUntil([] { return UserInfo::Ts() != 0; });
}

// A later start: the server's time, then a login with the stored token.
inline bool SyncTimeAndLogin(const StepUntilFn& stepUntil)
{
    return SyncTime(stepUntil) &&
           Answered(stepUntil, [](auto s, auto e) { NetManager::Instance().Login(s, e); });
}

// A first start: the server's time, a new account, then a login with its token.
inline bool RegisterAndLogin(const StepUntilFn& stepUntil)
{
    return SyncTime(stepUntil) &&
           Answered(stepUntil, [](auto s, auto e) { NetManager::Instance().Regist(s, e); }) &&
           Answered(stepUntil, [](auto s, auto e) { NetManager::Instance().Login(s, e); });
}

}  // namespace testnet
