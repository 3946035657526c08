// What the app starts for pictures and sound: a renderer on the platform (the window's SDL
// renderer, or a software one headless) hooked into the world's Render phase, and the audio
// system (SDL_mixer in a window, silent headless). Optionally writes a PNG of one frame.
// Owned by main(); destroy it before the platform.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace engine {

class Platform;
class World;

struct MediaOptions {
    std::string screenshotPath;  // empty: none
    long screenshotFrame = 1;    // the frame (counted from 1) the screenshot shows
    int headlessWidth = 1080;    // pixels of the headless frame
    int headlessHeight = 1920;
};

class MediaSession {
public:
    MediaSession(World& world, Platform& platform, const MediaOptions& options);
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    Renderer* renderer() const { return rendererPtr.get(); }

private:
    std::unique_ptr<Renderer> rendererPtr;
};

// The app's one call: media for this world and platform, with the screenshot the command line
// asked for (frames < 0: the first frame).
std::unique_ptr<MediaSession> StartMedia(World& world, Platform& platform, const std::string& screenshotPath,
                                         long frames);

}  // namespace engine
