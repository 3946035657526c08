// Where things live on disk: the player's data folder and the install folder.
#pragma once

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

}  // namespace engine
