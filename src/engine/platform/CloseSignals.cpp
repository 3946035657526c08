#include <signal.h>

#include <atomic>

#include "engine/World.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnCloseSignal(int) { signalled.store(true); }
}  // namespace

void InstallCloseSignals()
{
    struct sigaction sa {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

void PollCloseSignals(World& world)
{
    if (signalled.exchange(false))
        world.RequestClose();
}

}  // namespace engine
