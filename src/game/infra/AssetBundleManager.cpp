/*
 * Loads the asset packs in one routine with two passes: the first fetches the bytes of each pack,
 * the second unscrambles them and gives them to the pack reader. The outcome is kept in the slots,
 * which the query methods read. A pack that fails is logged and stays unloaded while the rest
 * carry on.
 */
#include "game/infra/AssetBundleManager.h"

#include "engine/Paths.h"

void AssetBundleManager::Load()
{
    if (started) {
        Dbg::LogWarning("AssetBundleManager.Load: the packs are already being loaded");
        return;
    }
    // LoadRoutine clears loading but leaves started set, so a call after the load has ended is
    // refused too.
    started = true;
    loading = true;
    StartRoutine(LoadRoutine(), "LoadRoutine");
}

bool AssetBundleManager::IsInited() const
{
    // One failed pack is enough for false, so loading over with this still false means that a pack
    // failed.
    for (auto& s : slots)
        if (!s.loaded)
            return false;
    return true;
}

bool AssetBundleManager::IsLoaded(const std::string& pack) const
{
    for (auto& s : slots)
        if (pack == s.name)
            return s.loaded;
    return false;
}

engine::Routine AssetBundleManager::LoadRoutine()
{
    // One transfer at a time, in order. (Plain index loops and named waits: the compiler's
    // coroutine support is happier without references and temporaries alive across a wait.)
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].transfer =
            std::make_unique<engine::UrlTransfer>(engine::ToUrl(engine::StreamingAssetsDir() + "/" + slots[i].name));
        engine::WaitUntil transferEnded([this, i] { return slots[i].transfer->isDone(); });
        co_await transferEnded;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].transfer->error().empty()) {
            Dbg::LogError(std::string("asset pack ") + slots[i].name + " failed to load: " + slots[i].transfer->error());
            slots[i].transfer.reset();
            continue;
        }
        std::vector<uint8_t> bytes = slots[i].transfer->TakeBytes();
        // Works in place, and must come before the bytes are moved into the reader.
        packformat::Unscramble(bytes.data(), bytes.size());
        std::shared_ptr<engine::AssetPackRequest> request =
            engine::AssetPack::LoadFromMemoryAsync(std::move(bytes), slots[i].name);
        // Capturing the shared pointer by value keeps the request alive during the wait.
        engine::WaitUntil readerDone([request] { return request->isDone; });
        co_await readerDone;
        if (request->pack) {
            slots[i].pack = request->pack;
            slots[i].loaded = true;
        } else {
            Dbg::LogError(request->error);
        }
        slots[i].transfer.reset();
    }
    // Reached after failures as well, so code waiting on the loading state does not hang on a bad
    // pack.
    loading = false;
}
