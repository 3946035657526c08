// The built-in resource store: the files of the `resources/` folder beside the executable
// (engine::ResourceDir()). A key is a '/'-separated path below it, with or without the file's
// extension ("Jsons/abc" finds "Jsons/abc.txt"). Also the transfer of a file by URL, used to
// read asset packs from the streaming-assets folder. Main thread only, except the transfer's
// own reading thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/resources/Assets.h"

namespace engine {

class ResourceStore {
public:
    // The folder the store reads (ResourceDir() unless set; tests point it elsewhere).
    static std::string Root();
    static void SetRoot(std::string dir);  // empty: back to ResourceDir()

    // The file's bytes, or nullopt when the key names no file. Keys with ".." or a leading '/'
    // name nothing (the store never reads outside its folder).
    static std::optional<std::vector<uint8_t>> Read(const std::string& key);
    static bool Contains(const std::string& key) { return FilePath(key).has_value(); }
    // The file the key names, or nullopt.
    static std::optional<std::string> FilePath(const std::string& key);

    // The resource decoded as a T, or nullptr (not found, or not a T: logged).
    template <class T>
    static std::shared_ptr<T> Load(const std::string& key)
    {
        auto bytes = Read(key);
        if (!bytes)
            return nullptr;
        std::string error;
        auto obj = AssetDecoder<T>::Decode(std::move(*bytes), key, error);
        if (!obj)
            Log::Error("resource '" + key + "': " + error);
        return obj;
    }
};

// A path made into a URL: one that already holds "://" stays as it is; any other becomes a
// local file URL.
std::string ToUrl(const std::string& pathOrUrl);

// The transfer of one URL's bytes (file URLs only: the game's packs are local files). Reads on
// a thread of its own; isDone() turns true when it has ended, with or without error.
class UrlTransfer {
public:
    explicit UrlTransfer(std::string url);
    ~UrlTransfer();
    UrlTransfer(const UrlTransfer&) = delete;
    UrlTransfer& operator=(const UrlTransfer&) = delete;

    const std::string& url() const { return address; }
    bool isDone() const;
    // After isDone: empty on success.
    const std::string& error() const;
    // After isDone: the bytes (moved out by TakeBytes).
    std::vector<uint8_t> TakeBytes();

private:
    struct Result {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    void Finish() const;
    std::string address;
    mutable std::future<Result> pending;
    mutable std::optional<Result> result;
};

}  // namespace engine
