#include <signal.h>

#include <atomic>

#include "engine/World.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The first signal asks for a close; a second one (the game did not end) ends it at once.
extern "C" void OnCloseSignal(int sig)
{
    if (signalled.exchange(true)) {
        signal(sig, SIG_DFL);
        raise(sig);
    }
}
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
    if (signalled.load())
        world.RequestClose();
}

}  // namespace engine
