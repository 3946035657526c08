// The singleton bases every manager is built on. A manager comes into being the first time
// its Instance is asked for (or when it is added to an object by hand) and lives for the run;
// the first instance of a class stays the instance (a second one is left alone, not
// destroyed). SingletonManager<T> managers hang under the one persistent "GameController"
// root, which survives scene changes. A derived manager does its own set-up by overriding
// Init() and calling its base's Init() first; Awake is taken by the bases. Main thread only.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/World.h"
#include "game/core/OptimizedBehaviour.h"

namespace singletons {
// The class name of T as text, without namespaces ("MapManager").
template <class T>
std::string ClassName()
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                              std::free);
    std::string n = status == 0 && d ? d.get() : typeid(T).name();
    if (auto p = n.rfind("::"); p != std::string::npos)
        n = n.substr(p + 2);
    return n;
}

// The persistent root: the object tagged "GameController", made (and marked to survive scene
// changes) when there is none.
engine::GameObject& GameControllerRoot(engine::World& world);
// Re-parents under the persistent root with a reset local placement.
void AttachToGameController(engine::Component& c);
}  // namespace singletons

template <class T>
class SceneSingleton : public OptimizedBehaviour {
public:
    // The one instance, made on an object named after the class when there is none.
    static T& Instance()
    {
        if (T* t = _instance.Get())
            return *t;
        auto& obj = engine::World::Current().CreateObject(singletons::ClassName<T>());
        T& added = obj.template AddComponent<T>();  // Awake → Init registers it
        _instance = engine::Handle<T>(&added);
        return added;
    }
    // True when an instance exists (without creating one).
    static bool HasInstance() { return _instance.Alive(); }

    void Awake() final { Init(); }

protected:
    // Registers this object as the instance unless a live one exists already.
    virtual void Init()
    {
        if (_instance.Alive())
            return;  // the first instance stays; a second one is left alone
        _instance = engine::Handle<T>(static_cast<T*>(this));
        // A manager with a place in the frame (game/core/FrameOrder.h) takes it.
        if constexpr (requires { T::frameOrder; })
            this->SetUpdateOrder(static_cast<int>(T::frameOrder));
    }

    static inline engine::Handle<T> _instance;
};

template <class T>
class SingletonManager : public SceneSingleton<T> {
protected:
    // Registers, then moves this object under the persistent root with a reset placement.
    void Init() override
    {
        SceneSingleton<T>::Init();
        singletons::AttachToGameController(*this);
    }
};

// A plain (non-scene) singleton made with T's default constructor.
template <class T>
class Singleton {
public:
    static T& Instance()
    {
        if (!_instance)
            _instance = std::make_unique<T>();
        return *_instance;
    }

protected:
    static inline std::unique_ptr<T> _instance;
};
