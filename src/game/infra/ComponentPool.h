// A pool of scene components: Get activates the component's object, Release deactivates it.
// The components belong to their scene objects (made by the create delegate), not to the
// pool; one destroyed while it waits in the pool is dropped and a new one made instead.
// Main thread only.
#pragma once

#include <functional>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "game/infra/ObjectPool.h"

template <class T>
class ComponentPool : public ObjectPool<T> {
public:
    using CreateDelegate = std::function<T*()>;
    using typename ObjectPool<T>::Action;

    explicit ComponentPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : ObjectPool<T>(std::move(actionOnGet), std::move(actionOnRelease))
    {
    }

    void Init(CreateDelegate create) { createAction = std::move(create); }

    T* Get()
    {
        T* element = ObjectPool<T>::Get();
        if (element)
            element->gameObject().SetActive(true);
        return element;
    }

    bool Release(T* element) { return Release(element, false); }

    // With keepActive the object stays active (for a caller that hides it another way).
    bool Release(T* element, bool keepActive)
    {
        if (!ObjectPool<T>::Release(element))
            return false;
        if (!keepActive)
            element->gameObject().SetActive(false);
        return true;
    }

    void ReleaseAll()
    {
        while (!this->m_ActiveList.empty()) {
            T* front = this->m_ActiveList.front();
            if (!Release(front))
                this->m_ActiveList.remove(front);
        }
    }

protected:
    T* Create() override
    {
        if (!createAction)
            return nullptr;
        T* made = createAction();
        if (made)
            life[made] = engine::Handle<T>(made);
        return made;
    }

    // Before every use, so that a dead component's address (which a new one may take) never
    // stays on the books.
    void Sweep() override
    {
        for (auto it = life.begin(); it != life.end();) {
            if (it->second.Alive()) {
                ++it;
                continue;
            }
            this->Forget(it->first);
            it = life.erase(it);
        }
    }

private:
    CreateDelegate createAction;
    std::unordered_map<T*, engine::Handle<T>> life;
};
