// Where things live on disk: the player's data folder and the install folder.
#pragma once

#include <memory>
#include <string>

namespace engine {

// $XDG_DATA_HOME/vossik, or ~/.local/share/vossik.
std::string DefaultDataDir();
// The folder holding the running executable.
std::string ExecutableDir();
// The built-in resource folder: $VOSSIK_RESOURCES, else "resources" beside the executable.
std::string ResourceDir();
// The streaming-assets folder: $VOSSIK_STREAMING_ASSETS, else "StreamingAssets" beside the executable.
std::string StreamingAssetsDir();
// Creates the folder (and parents); false when it cannot be made.
bool EnsureDir(const std::string& dir);

// An exclusive hold on a data folder (a lock on its "vossik.lock"), so that one running game
// owns it; released when destroyed or when the process ends, however it ends.
class FolderLock {
public:
    enum class Result { Taken, HeldElsewhere, Unlockable };
    // Taken: lock is set. HeldElsewhere: another process holds the folder. Unlockable: no lock
    // file could be made (a read-only folder, say); error says why.
    static Result Take(const std::string& dir, std::unique_ptr<FolderLock>& lock, std::string& error);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int f) : fd(f) {}
    int fd;
};

}  // namespace engine
