#include "game/infra/AssetBundleManager.h"

#include "engine/Paths.h"

void AssetBundleManager::Load()
{
    if (started) {
        Dbg::LogWarning("AssetBundleManager.Load: the packs are already being loaded");
        return;
    }
    started = true;
    StartRoutine(LoadRoutine(), "LoadRoutine");
}

bool AssetBundleManager::IsInited() const
{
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
    // One transfer at a time, in order.
    for (auto& s : slots) {
        s.transfer = std::make_unique<engine::UrlTransfer>(engine::ToUrl(engine::StreamingAssetsDir() + "/" + s.name));
        engine::UrlTransfer* t = s.transfer.get();
        co_await engine::WaitUntil([t] { return t->isDone(); });
    }
    for (auto& s : slots) {
        if (!s.transfer->error().empty()) {
            Dbg::LogError(std::string("asset pack ") + s.name + " failed to load: " + s.transfer->error());
            s.transfer.reset();
            continue;
        }
        std::vector<uint8_t> bytes = s.transfer->TakeBytes();
        packformat::Unscramble(bytes.data(), bytes.size());
        auto request = engine::AssetPack::LoadFromMemoryAsync(std::move(bytes), s.name);
        co_await engine::WaitUntil([request] { return request->isDone; });
        if (request->pack) {
            s.pack = request->pack;
            s.loaded = true;
        } else {
            Dbg::LogError(request->error);
        }
        s.transfer.reset();
    }
}
