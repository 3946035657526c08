/*
 * Drives the game one frame at a time: the platform supplies the step length, the world steps by
 * it, the platform presents. A headless frame that begins with outside work pending is stretched
 * to real time.
 */
#include "app/FramePacing.h"

#include <chrono>
#include <thread>

#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "game/infra/AssetBundleManager.h"
#include "game/net/HttpTask.h"

namespace framepacing {

bool WaitingOutside()
{
    return (HttpClient::HasInstance() && HttpClient::Instance().InFlight() > 0) ||
           (AssetBundleManager::HasInstance() && AssetBundleManager::Instance().IsLoading());
}

void Frame(engine::World& world, engine::Platform& platform)
{
    // Decided before the step, so the frame in which the wait ends still takes its full length.
    const bool waiting = platform.Headless() && WaitingOutside();
    const auto begun = std::chrono::steady_clock::now();
    const double dt = platform.BeginFrame(world);
    if (world.QuitRequested())
        return;
    world.Step(dt);
    platform.EndFrame(world);
    // Counted from the frame's start: with a 1/60 s step, 4 ms of work leaves about 12.7 ms to
    // sleep.
    if (waiting)
        std::this_thread::sleep_until(begun + std::chrono::duration<double>(world.Options().fixedStep));
}

void Run(engine::World& world, engine::Platform& platform, long maxFrames)
{
    for (long n = 0; (maxFrames < 0 || n < maxFrames) && !world.QuitRequested(); ++n)
        Frame(world, platform);
}

}  // namespace framepacing
