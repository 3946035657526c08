// The one lookup game code uses for a resource by folder and name: the built-in resource store
// first, then the asset pack of the folder's name, with an optional cache. Static; main thread.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/resources/ResourceStore.h"
#include "game/infra/AssetBundleManager.h"
#include "game/infra/Dbg.h"

class ResourceManager {
public:
    // Key = folder + "/" + name. A cached key answers at once (nullptr when the cached object is
    // not a T, without looking further); otherwise the built-in store, then
    // AssetBundleManager::LoadGameRes<T>(folder, name). Found nowhere: logs
    // "Resource not found " + key. With cache the found object is kept under the key; with
    // instantiate a copy is returned (pictures and sounds are immutable and are shared instead).
    template <class T>
    static std::shared_ptr<T> LoadResource(const std::string& folder, const std::string& name, bool cache = false,
                                           bool instantiate = false)
    {
        const std::string key = folder + "/" + name;
        auto& c = resourceCache();
        std::shared_ptr<T> obj;
        if (auto it = c.find(key); it != c.end()) {
            if (auto p = std::any_cast<std::shared_ptr<T>>(&it->second))
                obj = *p;
            else
                return nullptr;
        } else {
            obj = engine::ResourceStore::Load<T>(key);
            if (!obj)
                obj = AssetBundleManager::Instance().LoadGameRes<T>(folder, name);
            if (!obj) {
                Dbg::LogError("Resource not found " + key);
                return nullptr;
            }
            if (cache)
                c[key] = obj;
        }
        if (instantiate) {
            if constexpr (std::is_copy_constructible_v<T>)
                return std::make_shared<T>(*obj);
        }
        return obj;
    }

    // Drops every cached object (a fresh start, as a new world in tests).
    static void ClearCache() { resourceCache().clear(); }
    static size_t CacheSize() { return resourceCache().size(); }

private:
    static std::unordered_map<std::string, std::any>& resourceCache();
};
