// Handles: non-owning references that know when their target is gone.
// Every scene object and component carries a shared liveness flag; a Handle keeps the
// flag (not the target) alive, so it can be asked safely after the target was destroyed.
#pragma once

#include <memory>

namespace engine {

struct Liveness {
    bool alive = true;
};

// Base of everything a Handle may point at. Not copyable: identity matters.
class Lived {
public:
    Lived() : life(std::make_shared<Liveness>()) {}
    Lived(const Lived&) = delete;
    Lived& operator=(const Lived&) = delete;
    virtual ~Lived() { life->alive = false; }

    // False once the object was destroyed (or marked for destruction and removed).
    bool IsAlive() const { return life->alive; }
    const std::shared_ptr<Liveness>& LifeToken() const { return life; }

protected:
    void MarkDead() { life->alive = false; }

private:
    std::shared_ptr<Liveness> life;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr(target), life(target ? target->LifeToken() : nullptr) {}
    Handle(T& target) : Handle(&target) {}

    template <class U>
    Handle(const Handle<U>& other) : ptr(other.Get()), life(other.Get() ? other.Get()->LifeToken() : nullptr)
    {
    }

    // The target, or nullptr when there is none or it is gone.
    T* Get() const { return (life && life->alive) ? ptr : nullptr; }
    bool Alive() const { return Get() != nullptr; }
    explicit operator bool() const { return Alive(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset()
    {
        ptr = nullptr;
        life.reset();
    }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }

private:
    T* ptr = nullptr;
    std::shared_ptr<Liveness> life;
};

}  // namespace engine
