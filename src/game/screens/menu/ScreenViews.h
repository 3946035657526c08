// Small helpers the menu screens share: reaching a view through the UI manager when a callback
// fires later (an advert's reward, a server answer), so no callback keeps a bare view pointer.
#pragma once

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

}  // namespace menuscreens
