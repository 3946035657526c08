// A small comparable callback without arguments, for listeners that must be removable again:
// two delegates are equal when they call the same free function, the same member function on
// the same object, or carry the same key. A value type; it does not own or watch its target
// (whoever adds a listener removes it before the target goes away).
#pragma once

#include <cstring>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine {

class Delegate {
public:
    Delegate() = default;

    // A free or static function.
    Delegate(void (*function)()) : call(function), kind(function ? Kind::Function : Kind::Empty)
    {
        std::memcpy(method, &function, sizeof function);
    }

    // A member function of an object (or of one of its bases): Delegate(*this, &MainMenu::OnMoneyUpdate).
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    Delegate(T& object, void (U::*member)())
        : call([&base = static_cast<U&>(object), member] { (base.*member)(); }), kind(Kind::Member),
          target(static_cast<U*>(&object)), type(&typeid(U))
    {
        static_assert(sizeof member <= sizeof method, "member function pointer too large");
        std::memcpy(method, &member, sizeof member);
    }

    // Any callable, identified by a key chosen by the caller (usually the listener's owner):
    // Delegate::Keyed(this, [this] { Refresh(); }). Delegates with equal keys are equal.
    template <class F>
    static Delegate Keyed(const void* key, F&& f)
    {
        Delegate d;
        d.call = std::function<void()>(std::forward<F>(f));
        d.kind = Kind::Keyed;
        d.target = key;
        return d;
    }

    explicit operator bool() const { return kind != Kind::Empty && static_cast<bool>(call); }
    void operator()() const
    {
        if (call)
            call();
    }

    bool operator==(const Delegate& o) const
    {
        if (kind != o.kind || target != o.target)
            return false;
        switch (kind) {
        case Kind::Empty: return true;
        case Kind::Keyed: return true;
        case Kind::Function: return std::memcmp(method, o.method, sizeof(void (*)())) == 0;
        case Kind::Member: return *type == *o.type && std::memcmp(method, o.method, sizeof method) == 0;
        }
        return false;
    }

private:
    struct Probe {
        void Member();
    };
    enum class Kind : int { Empty = 0, Function = 1, Member = 2, Keyed = 3 };

    std::function<void()> call;
    Kind kind = Kind::Empty;
    const void* target = nullptr;
    const std::type_info* type = nullptr;
    unsigned char method[sizeof(void (Probe::*)())] = {};
};

}  // namespace engine
