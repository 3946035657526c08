/*
 * Parses pack bytes into a reader and wraps it in a shared AssetPack, either directly or as a
 * request that is already complete when it is handed back.
 */
#include "engine/pack/AssetPack.h"

namespace engine {

std::shared_ptr<AssetPack> AssetPack::FromMemory(std::vector<uint8_t> bytes, const std::string& packName,
                                                 std::string& error)
{
    auto r = packformat::Reader::Parse(std::move(bytes), packName, error);
    if (!r)
        return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<AssetPack>(new AssetPack(std::move(*r)));
}

std::shared_ptr<AssetPackRequest> AssetPack::LoadFromMemoryAsync(std::vector<uint8_t> bytes,
                                                                 const std::string& packName)
{
    auto req = std::make_shared<AssetPackRequest>();
    req->pack = FromMemory(std::move(bytes), packName, req->error);
    req->isDone = true;
    return req;
}

}  // namespace engine
