// The engine's asset-pack reader: a loaded pack whose entries are decoded into typed assets on
// first request and kept (asking twice gives the same object). Packs come from bytes whose
// scrambled stretch has already been restored (packformat::Unscramble). Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Log.h"
#include "engine/pack/PackFormat.h"
#include "engine/resources/Assets.h"

namespace engine {

class AssetPack;

// A pending pack read; isDone once the pack is read (pack set) or failed (error set).
struct AssetPackRequest {
    bool isDone = false;
    std::shared_ptr<AssetPack> pack;
    std::string error;
};

class AssetPack {
public:
    // Reads a pack from unscrambled bytes. A truncated, corrupt or foreign pack gives nullptr
    // and an error naming the pack.
    static std::shared_ptr<AssetPack> FromMemory(std::vector<uint8_t> bytes, const std::string& packName,
                                                 std::string& error);
    // The same as a request the loading routine can wait on.
    static std::shared_ptr<AssetPackRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes,
                                                                 const std::string& packName);

    const std::string& Name() const { return reader.Name(); }
    const std::vector<packformat::Entry>& Entries() const { return reader.Entries(); }
    bool Contains(const std::string& name) const { return reader.Find(name) != nullptr; }
    // The bytes of an entry (exact name, or name without extension), or nullptr.
    std::shared_ptr<TextAsset> Bytes(const std::string& name) const { return Load<TextAsset>(name); }

    // The asset of that name as a T, decoded once; nullptr when the pack has no such entry, or
    // it is not a T (logged once: a failed entry is remembered and not decoded again).
    template <class T>
    std::shared_ptr<T> Load(const std::string& name) const
    {
        const packformat::Entry* e = reader.Find(name);
        if (!e)
            return nullptr;
        auto key = std::make_pair(e->name, std::type_index(typeid(T)));
        if (auto it = decoded.find(key); it != decoded.end())
            return std::any_cast<std::shared_ptr<T>>(it->second);
        if (failed.count(key))
            return nullptr;
        std::string error;
        std::shared_ptr<T> obj = AssetDecoder<T>::Decode(reader.Copy(*e), e->name, error);
        if (!obj) {
            Log::Error("asset pack '" + Name() + "': " + error);
            failed.insert(key);
            return nullptr;
        }
        decoded[key] = obj;
        return obj;
    }

private:
    explicit AssetPack(packformat::Reader r) : reader(std::move(r)) {}
    packformat::Reader reader;
    mutable std::map<std::pair<std::string, std::type_index>, std::any> decoded;
    mutable std::set<std::pair<std::string, std::type_index>> failed;
};

}  // namespace engine
