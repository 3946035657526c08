// Stand-in for the sound controller until the media version lands: there is no audio player
// here, so PlaySound plays nothing; it keeps the ids asked for, which tests read.
// A manager under the persistent root; main thread only.
#pragma once

#include <vector>

#include "game/core/Singletons.h"

class SoundController : public SingletonManager<SoundController> {
public:
    struct Played {
        int Id;
        bool Loop;
        float Pitch;
    };
    void PlaySound(int id, bool loop = false, float pitch = 1.0f) { requested.push_back(Played{id, loop, pitch}); }
    const std::vector<Played>& Requested() const { return requested; }

private:
    std::vector<Played> requested;
};
