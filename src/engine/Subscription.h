// A listener's registration, owned by whoever listens: destroying (or resetting) it removes the
// listener, so an object that keeps its subscriptions as members can never be called after it
// is gone. Move-only; an empty one does nothing. Main thread only.
#pragma once

#include <functional>
#include <utility>

namespace engine {

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remove) : remove(std::move(remove)) {}
    Subscription(Subscription&& o) noexcept : remove(std::exchange(o.remove, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept
    {
        if (this != &o) {
            Reset();
            remove = std::exchange(o.remove, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Removes the listener now (once); the subscription is empty afterwards.
    void Reset()
    {
        if (auto r = std::exchange(remove, nullptr))
            r();
    }
    explicit operator bool() const { return static_cast<bool>(remove); }

private:
    std::function<void()> remove;
};

}  // namespace engine
