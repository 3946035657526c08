// A pool of reusable objects. Get hands out an object (a returned one first, else a new one
// from Create), Release takes it back. The pool owns the objects its plain Create makes, for
// as long as the pool lives; handed-out pointers stay valid until then. Main thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <type_traits>
#include <vector>

#include "game/infra/Dbg.h"
#include "game/infra/IReference.h"

template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;

    explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease))
    {
    }
    virtual ~ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Objects ever made by this pool (and still usable).
    int CountAll() const { return countAll; }
    int CountActive() const { return countAll - CountInactive(); }
    int CountInactive() const { return static_cast<int>(m_InactiveStack.size()); }

    // A returned object, or a new one; nullptr (logged) when Create makes none.
    T* Get()
    {
        Sweep();
        T* element = nullptr;
        if (!m_InactiveStack.empty()) {
            element = m_InactiveStack.back();
            m_InactiveStack.pop_back();
        } else {
            element = Create();
            if (!element) {
                Dbg::LogError("ObjectPool: Create made no object");
                return nullptr;
            }
            ++countAll;
        }
        if (m_ActionOnGet)
            m_ActionOnGet(*element);
        m_ActiveList.push_back(element);
        return element;
    }

    // Takes an object back; false (logged, nothing changed) for one this pool did not hand out
    // or that was already returned.
    bool Release(T* element)
    {
        Sweep();
        // A second release is named as such (it is not in the active list either).
        if (std::find(m_InactiveStack.begin(), m_InactiveStack.end(), element) != m_InactiveStack.end()) {
            Dbg::LogError("Internal error. Trying to destroy object that is already released to pool.");
            return false;
        }
        auto it = std::find(m_ActiveList.begin(), m_ActiveList.end(), element);
        if (it == m_ActiveList.end()) {
            Dbg::LogError("Internal error. Trying to destroy object that is not in m_ActiveList.");
            return false;
        }
        m_ActiveList.erase(it);
        if (m_ActionOnRelease)
            m_ActionOnRelease(*element);
        m_InactiveStack.push_back(element);
        if constexpr (std::is_base_of_v<IReference, T>) {
            static_cast<IReference*>(element)->Clear();
        } else if constexpr (std::is_polymorphic_v<T>) {
            if (auto* r = dynamic_cast<IReference*>(element))
                r->Clear();
        }
        return true;
    }

    // Releases the handed-out objects, first to last.
    void ReleaseAll()
    {
        while (!m_ActiveList.empty()) {
            T* front = m_ActiveList.front();
            if (!Release(front))
                m_ActiveList.remove(front);  // never loop on a bad entry
        }
    }

protected:
    // Makes a new object; the plain pool constructs a T and keeps it.
    virtual T* Create()
    {
        if constexpr (std::is_default_constructible_v<T>) {
            owned.push_back(std::make_unique<T>());
            return owned.back().get();
        } else {
            return nullptr;
        }
    }
    // Drops objects that are gone (a pooled component destroyed with its scene object) before
    // the pool is used; the plain pool's objects never go.
    virtual void Sweep() {}
    // Takes an object off the pool's books without touching it.
    void Forget(T* element)
    {
        countAll -= static_cast<int>(std::count(m_ActiveList.begin(), m_ActiveList.end(), element) +
                                     std::count(m_InactiveStack.begin(), m_InactiveStack.end(), element));
        m_ActiveList.remove(element);
        std::erase(m_InactiveStack, element);
    }

    std::list<T*> m_ActiveList;
    std::vector<T*> m_InactiveStack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;

private:
    int countAll = 0;
    std::vector<std::unique_ptr<T>> owned;
};
