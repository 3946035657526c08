// Small helpers the menu screens share: reaching a view through the UI manager when a callback
// fires later (an advert's reward, a server answer), so no callback keeps a bare view pointer.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIManager.h"

namespace menuscreens {

// The view of type T while the UI manager lives and T has a main component; else nullptr.
template <class T>
T* LiveView()
{
    if (!UIManager::HasInstance())
        return nullptr;
    T* v = UIManager::Instance().GetUI<T>();
    return v && !v->Disposed() ? v : nullptr;
}

// A particle model a screen shows in one of its graphs while it is open: loading another one,
// Clear() (the screen is hidden) or destruction ends the one before.
class ScreenEffect {
public:
    ScreenEffect() = default;
    ScreenEffect(const ScreenEffect&) = delete;
    ScreenEffect& operator=(const ScreenEffect&) = delete;
    ~ScreenEffect() { Clear(); }

    engine::GameObject* Load(uikit::GComponent* holder, const std::string& model, engine::Vec3 offset, float depth)
    {
        Clear();
        engine::GameObject* made = UIHelper::LoadModel_Effect(holder, model, offset, depth);
        object = engine::Handle<engine::GameObject>(made);
        return made;
    }
    void Clear()
    {
        if (auto* o = object.Get())
            o->Destroy();
        object.Reset();
    }
    engine::GameObject* Get() const { return object.Get(); }

private:
    engine::Handle<engine::GameObject> object;
};

}  // namespace menuscreens
