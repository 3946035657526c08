// Loads the five asset packs from the streaming-assets folder once, during the loading screen,
// and hands out what they hold. A scene singleton; packs stay loaded for the run. Main thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/pack/AssetPack.h"
#include "engine/resources/ResourceStore.h"
#include "game/core/GameConfig.h"
#include "game/core/Singletons.h"
#include "game/infra/Dbg.h"

class AssetBundleManager : public SceneSingleton<AssetBundleManager> {
public:
    // Starts the loading routine on the manager's object (once; a second call is logged and ignored).
    void Load();
    // True when all five packs are loaded.
    bool IsInited() const;

    // The asset of that name and type from the pack "sounds", "effects" or "gameback" (nullptr
    // while the pack is not loaded or lacks it); any other pack name logs "un define ab name:"
    // followed by the name and gives nullptr.
    template <class T>
    std::shared_ptr<T> LoadGameRes(const std::string& pack, const std::string& name)
    {
        const engine::AssetPack* p = nullptr;
        if (pack == GameConfig::AB_sounds)
            p = slots[2].pack.get();
        else if (pack == GameConfig::AB_effects)
            p = slots[1].pack.get();
        else if (pack == GameConfig::AB_gameback)
            p = slots[0].pack.get();
        else {
            Dbg::LogError("un define ab name:" + pack);
            return nullptr;
        }
        return p ? p->Load<T>(name) : nullptr;
    }

    // The UI packs (nullptr until loaded); the UI manager registers its packages from them.
    const std::shared_ptr<engine::AssetPack>& menuBundle() const { return slots[3].pack; }
    const std::shared_ptr<engine::AssetPack>& gamestageBundle() const { return slots[4].pack; }
    // True from Load() until the loading routine has taken every pack (loaded or failed).
    bool IsLoading() const { return loading; }
    // Whether one pack (by name) is loaded.
    bool IsLoaded(const std::string& pack) const;

private:
    engine::Routine LoadRoutine();

    struct Slot {
        const char* name;
        std::shared_ptr<engine::AssetPack> pack;
        std::unique_ptr<engine::UrlTransfer> transfer;
        bool loaded = false;
    };
    // In loading order: gameback, effects, sounds, menu, gamestage.
    std::array<Slot, 5> slots{{{GameConfig::AB_gameback, {}, {}, false},
                               {GameConfig::AB_effects, {}, {}, false},
                               {GameConfig::AB_sounds, {}, {}, false},
                               {GameConfig::AB_menu, {}, {}, false},
                               {GameConfig::AB_gamestage, {}, {}, false}}};
    bool started = false;
    bool loading = false;
};
