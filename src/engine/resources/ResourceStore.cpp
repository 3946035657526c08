/*
 * Turns resource keys into files below a root folder and reads them whole into memory, and reads
 * file URLs on a separate thread. A key is screened, then tried as an exact path, then matched
 * against file names with extensions. Both routes end in the same reader, which reports failure as
 * nullopt. A transfer's outcome passes once from its future into a cached result that the
 * accessors share.
 */
#include "engine/resources/ResourceStore.h"

#include <filesystem>
#include <fstream>

#include "engine/Paths.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string gRoot;

bool SafeKey(const std::string& key)
{
    // A backslash is a separator on Windows, and an embedded null would cut the name short in
    // system calls.
    if (key.empty() || key.front() == '/' || key.find('\\') != std::string::npos || key.find('\0') != std::string::npos)
        return false;
    // Whole path parts are compared, so "a..b" passes while "a/../b" is refused.
    for (auto& part : fs::path(key))
        if (part == "..")
            return false;
    return true;
}

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& p, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    std::error_code ec;
    // A missing path gets past this check and is reported by the failed open below.
    if (fs::exists(p, ec) && !fs::is_regular_file(p, ec))
        return fail(p.string() + " is not a file");  // a folder, say: reading it would throw
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return fail("cannot open " + p.string());
    try {
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return fail("cannot read " + p.string());
        return b;
    } catch (const std::exception& e) {
        return fail("cannot read " + p.string() + ": " + e.what());
    }
}
}  // namespace

std::string ResourceStore::Root() { return gRoot.empty() ? ResourceDir() : gRoot; }
void ResourceStore::SetRoot(std::string dir) { gRoot = std::move(dir); }

std::optional<std::string> ResourceStore::FilePath(const std::string& key)
{
    if (!SafeKey(key))
        return std::nullopt;
    std::error_code ec;
    const fs::path full = fs::path(Root()) / key;
    if (fs::is_regular_file(full, ec))
        return full.string();
    // Keys leave the extension off: the first file (by name) in that folder whose name up to
    // its first dot is the key's last part.
    const fs::path dir = full.parent_path();
    const std::string stem = full.filename().string();
    if (!fs::is_directory(dir, ec))
        return std::nullopt;
    std::optional<std::string> best;
    // Directory order is unspecified, so the smallest path is kept: "abc.json" beats "abc.txt" in
    // whichever order they appear.
    for (auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        const std::string n = entry.path().filename().string();
        // The size test keeps the index in range; for "abc", the character at 3 accepts "abc.txt"
        // and rejects "abcd.txt".
        if (n.size() > stem.size() && n.compare(0, stem.size(), stem) == 0 && n[stem.size()] == '.')
            if (!best || entry.path().string() < *best)
                best = entry.path().string();
    }
    return best;
}

std::optional<std::vector<uint8_t>> ResourceStore::Read(const std::string& key)
{
    auto p = FilePath(key);
    if (!p)
        return std::nullopt;
    return ReadFile(*p, nullptr);
}

std::string ToUrl(const std::string& pathOrUrl)
{
    if (pathOrUrl.find("://") != std::string::npos)
        return pathOrUrl;
    std::error_code ec;
    fs::path abs = fs::absolute(pathOrUrl, ec);
    return "file://" + (ec ? pathOrUrl : abs.string());
}

UrlTransfer::UrlTransfer(std::string url) : address(std::move(url))
{
    // The thread works on its own copy of the address. The async policy matters: a deferred task
    // would never report ready to isDone().
    pending = std::async(std::launch::async, [u = address]() {
        Result r;
        const std::string scheme = "file://";
        if (u.compare(0, scheme.size(), scheme) != 0) {
            r.error = "unsupported URL (only file URLs are read): " + u;
            return r;
        }
        auto bytes = ReadFile(u.substr(scheme.size()), &r.error);
        if (bytes)
            r.bytes = std::move(*bytes);
        return r;
    });
}

UrlTransfer::~UrlTransfer()
{
    if (pending.valid())
        pending.wait();
}

// Blocks until the read ends. A future yields its value only once, so it is kept in result and
// later calls do nothing.
void UrlTransfer::Finish() const
{
    if (!result && pending.valid())
        result = pending.get();
}

bool UrlTransfer::isDone() const
{
    if (result)
        return true;
    // A zero timeout polls without blocking.
    if (pending.valid() && pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        Finish();
        return true;
    }
    return false;
}

const std::string& UrlTransfer::error() const
{
    Finish();
    return result->error;
}

std::vector<uint8_t> UrlTransfer::TakeBytes()
{
    Finish();
    // result itself stays set, so isDone() and error() still work afterwards.
    return std::move(result->bytes);
}

}  // namespace engine
