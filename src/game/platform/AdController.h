// The advert layer. Stand-in until the host bridge lands: only the user id the server gave is
// kept (no advert network is connected). Static; main thread only.
#pragma once

#include <string>

class AdController {
public:
    // Tells the advert networks who the player is; called after every login.
    static void SetUserIdentifier(const std::string& userId) { userIdentifier = userId; }
    static const std::string& UserIdentifier() { return userIdentifier; }

private:
    static inline std::string userIdentifier;
};
