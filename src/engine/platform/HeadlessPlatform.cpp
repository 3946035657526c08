/*
 * Runs the frame loop for any platform and supplies one with no window, whose negative frame time
 * makes the world advance by its fixed step.
 */
#include "engine/World.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {
class HeadlessPlatform final : public Platform {
public:
    bool Headless() const override { return true; }
    double BeginFrame(World& world) override
    {
        PollCloseSignals(world);
        return -1.0;
    }
    void EndFrame(World&) override {}
};
}  // namespace

std::unique_ptr<Platform> CreateHeadlessPlatform() { return std::make_unique<HeadlessPlatform>(); }

void RunFrames(World& world, Platform& platform, long maxFrames)
{
    for (long n = 0; (maxFrames < 0 || n < maxFrames) && !world.QuitRequested(); ++n) {
        double dt = platform.BeginFrame(world);
        // BeginFrame may itself bring in a quit, so it is tested again before stepping.
        if (world.QuitRequested())
            break;
        world.Step(dt);
        platform.EndFrame(world);
    }
}

}  // namespace engine
