/*
 * Passes control between nested coroutines and records what a suspended one waits for. Awaiting a
 * child makes it current in the shared RoutineState and runs it; its end hands control back to the
 * parent. The wait types store their kind and their deadline, frame or condition in that same
 * state.
 */
#include "engine/Routine.h"

#include "engine/Component.h"
#include "engine/World.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept
{
    if (this != &o) {
        if (handle)
            handle.destroy();
        handle = o.handle;
        o.handle = nullptr;
    }
    return *this;
}

Routine::~Routine()
{
    if (handle)
        handle.destroy();
}

// Returning a handle resumes it without growing the stack. Only a routine without a parent marks
// the state finished.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(HandleType h) noexcept
{
    auto& p = h.promise();
    if (p.parent) {
        if (p.state)
            p.state->current = p.parent;
        return p.parent;
    }
    if (p.state)
        p.state->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(HandleType parent) noexcept
{
    auto& cp = child.promise();
    cp.parent = parent;
    cp.state = parent.promise().state;
    if (cp.state)
        cp.state->current = child;
    return child;
}

// An exception from the child continues in the parent, at its co_await.
void Routine::NestedAwaiter::await_resume() const
{
    if (child && child.promise().exception)
        std::rethrow_exception(child.promise().exception);
}

RoutineState::~RoutineState()
{
    if (root)
        root.destroy();
}

namespace {
// The routine's state, marked as suspended in this frame; the clock is its owner's world's.
RoutineState& Suspend(Routine::HandleType h, WaitKind kind, const Clock*& clock)
{
    // The state must be set and have an owner before the first wait, as neither is checked.
    RoutineState& s = *h.promise().state;
    clock = &s.owner->world().clock();
    s.wait = kind;
    s.suspendedInFrame = clock->FrameCount();
    return s;
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::HandleType h) const
{
    const Clock* clock = nullptr;
    auto& s = Suspend(h, WaitKind::Seconds, clock);
    s.waitUntilTime = clock->GameTime() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::HandleType h) const
{
    const Clock* clock = nullptr;
    auto& s = Suspend(h, WaitKind::RealSeconds, clock);
    s.waitUntilTime = clock->UnscaledTime() + seconds;
}

void WaitFrames::await_suspend(Routine::HandleType h) const
{
    const Clock* clock = nullptr;
    auto& s = Suspend(h, WaitKind::Frames, clock);
    // Waits at least one frame: at frame 100, both 0 and 1 give 101.
    s.waitUntilFrame = clock->FrameCount() + (frames < 1 ? 1 : frames);
}

void WaitUntil::await_suspend(Routine::HandleType h)
{
    const Clock* clock = nullptr;
    auto& s = Suspend(h, WaitKind::Until, clock);
    s.condition = std::move(condition);
}

}  // namespace engine
