#include "engine/Routine.h"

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
RoutineState& StateOf(Routine::HandleType h)
{
    return *h.promise().state;
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::HandleType h) const
{
    auto& s = StateOf(h);
    s.wait = WaitKind::Seconds;
    s.waitUntilTime = World::Current().clock().GameTime() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::HandleType h) const
{
    auto& s = StateOf(h);
    s.wait = WaitKind::RealSeconds;
    s.waitUntilTime = World::Current().clock().UnscaledTime() + seconds;
}

void WaitFrames::await_suspend(Routine::HandleType h) const
{
    auto& s = StateOf(h);
    s.wait = WaitKind::Frames;
    s.waitUntilFrame = World::Current().clock().FrameCount() + (frames < 1 ? 1 : frames);
}

void WaitUntil::await_suspend(Routine::HandleType h)
{
    auto& s = StateOf(h);
    s.wait = WaitKind::Until;
    s.condition = std::move(condition);
}

}  // namespace engine
