#include "engine/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace engine {

std::string DefaultDataDir()
{
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::string(x) + "/vossik";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/vossik";
    return ".vossik-data";
}

std::string ExecutableDir()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().string();
}

std::string ResourceDir()
{
    if (const char* r = std::getenv("VOSSIK_RESOURCES"); r && *r)
        return r;
    return ExecutableDir() + "/resources";
}

std::string StreamingAssetsDir()
{
    if (const char* r = std::getenv("VOSSIK_STREAMING_ASSETS"); r && *r)
        return r;
    return ExecutableDir() + "/StreamingAssets";
}

bool EnsureDir(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace engine
