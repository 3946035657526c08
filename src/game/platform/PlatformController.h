// The platform facade: what the game asks the host about itself. Stand-in until the host bridge
// lands: the app version is the build's, the country comes from the device language text.
// Static; main thread only.
#pragma once

#include <string>

class PlatformController {
public:
    // The app's version name, sent as "Ver" with every server request.
    static std::string GetVersionName();
    // The device's country ("US" from "en_US"), sent as "Cc" at registration.
    static std::string Country();
};
