/*
 * Works out folders from the environment, with fallbacks, and holds a data folder through a file
 * lock. A variable set to an empty text counts as unset.
 */
#include "engine/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    // readlink adds no terminator, so one byte is kept free for it.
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
    // Asked separately because create_directories also returns false when the folder already
    // exists.
    return std::filesystem::is_directory(dir, ec);
}

FolderLock::Result FolderLock::Take(const std::string& dir, std::unique_ptr<FolderLock>& lock, std::string& error)
{
    const std::string file = dir + "/vossik.lock";
    // O_CLOEXEC keeps programs started from the game from inheriting the descriptor, and the lock
    // with it.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // flock works on a read-only descriptor too
    if (fd < 0) {
        error = "cannot make the lock file " + file + ": " + std::strerror(errno);
        return Result::Unlockable;
    }
    // LOCK_NB returns at once instead of waiting for the holder. errno is saved because close may
    // change it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            error = "another vossik is already running with the data folder " + dir;
            return Result::HeldElsewhere;
        }
        error = "cannot lock " + file + ": " + std::strerror(e);
        return Result::Unlockable;
    }
    lock.reset(new FolderLock(fd));
    return Result::Taken;
}

// Closing the descriptor releases the lock; the file itself stays.
FolderLock::~FolderLock() { ::close(fd); }

}  // namespace engine
