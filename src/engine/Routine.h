// Frame-stepped routines as C++20 coroutines. A routine is started on a component
// (Component::StartRoutine), runs synchronously until its first wait, and is then resumed
// by the world once per frame after the per-frame step, when its wait is over.
// Ownership: an unstarted Routine owns its coroutine frame; once started, the world's
// scheduler owns it. A stopped routine is destroyed at a suspension point and never resumed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Component;
struct RoutineState;

enum class WaitKind : int { None = 0, Seconds = 1, RealSeconds = 2, Frames = 3, Until = 4 };

class Routine {
public:
    struct promise_type;
    using HandleType = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(HandleType h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> parent;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(HandleType::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    // Awaiting a routine inside another runs it as a nested step; the outer one
    // continues when the inner one has finished.
    struct NestedAwaiter {
        HandleType child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(HandleType parent) noexcept;
        void await_resume() const;
    };

    Routine() = default;
    explicit Routine(HandleType h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle); }
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle}; }

    // Hands the coroutine frame over (used by the scheduler).
    HandleType Release()
    {
        auto h = handle;
        handle = nullptr;
        return h;
    }

private:
    HandleType handle = nullptr;
};

// What a started routine is, shared between the scheduler and its handles.
struct RoutineState {
    uint64_t id = 0;
    std::string name;
    Component* owner = nullptr;
    Routine::HandleType root = nullptr;
    std::coroutine_handle<> current = nullptr;  // innermost frame to resume
    WaitKind wait = WaitKind::None;
    double waitUntilTime = 0.0;  // Seconds: game time; RealSeconds: unscaled time
    int64_t waitUntilFrame = 0;
    int64_t suspendedInFrame = -1;  // a wait never ends in the frame it began
    std::function<bool()> condition;
    bool running = false;  // inside resume() right now
    bool stopped = false;
    bool finished = false;

    ~RoutineState();
    bool Done() const { return stopped || finished; }
};

// Refers to a started routine; knows when it has finished or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state(std::move(s)) {}
    // True while the routine is still going (started, not finished, not stopped).
    bool Running() const
    {
        auto s = state.lock();
        return s && !s->Done();
    }
    std::shared_ptr<RoutineState> Lock() const { return state.lock(); }
    bool operator==(const RoutineHandle& o) const { return state.lock() == o.state.lock(); }

private:
    std::weak_ptr<RoutineState> state;
};

// --- awaitables -------------------------------------------------------------------------
// Every wait lasts at least until the next frame, even a wait of zero seconds.

// Waits this many seconds of game time (scaled by the time scale).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

// Waits this many seconds of unscaled time.
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

// Waits until this many frames have begun after the current one (1 = next frame).
struct WaitFrames {
    int frames;
    explicit WaitFrames(int n = 1) : frames(n) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

// Waits until the condition holds; checked once per frame.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Routine::HandleType h);
    void await_resume() const noexcept {}
};

}  // namespace engine
