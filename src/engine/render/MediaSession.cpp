/*
 * Chooses a software frame with silent audio for a headless platform, or the window's renderer and
 * a real mixer otherwise, and hooks the renderer into the world. StartMedia is the shortcut that
 * fills in the options. Without a renderer the session still exists with sound, and renderer()
 * returns null.
 */
#include "engine/render/MediaSession.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "engine/text/Fonts.h"

namespace engine {

MediaSession::MediaSession(World& world, Platform& platform, const MediaOptions& options)
{
    if (platform.Headless()) {
        rendererPtr = Renderer::CreateHeadless(options.headlessWidth, options.headlessHeight);
        AudioSystem::OpenSilent();
    } else {
        rendererPtr = Renderer::CreateForWindow(platform.Renderer());
        AudioSystem::StartOpeningMixer();  // the device opens while the first frames run
    }
    if (!rendererPtr) {
        Log::Error("no renderer: nothing will be drawn");
        return;
    }
    rendererPtr->SetClearColor(Color::FromHex(0x1B2030));
    rendererPtr->Attach(world);
    if (platform.Headless())
        rendererPtr->SetDrawEveryFrame(false);  // headless frames are drawn only when looked at
    if (!options.screenshotPath.empty())
        rendererPtr->CaptureAtFrame(options.screenshotFrame, options.screenshotPath);
}

MediaSession::~MediaSession()
{
    // The renderer goes first and unhooks itself from the world, so nothing draws while fonts and
    // audio close.
    rendererPtr.reset();
    Fonts::Shutdown();
    AudioSystem::Close();
}

std::unique_ptr<MediaSession> StartMedia(World& world, Platform& platform, const std::string& screenshotPath,
                                         long frames)
{
    MediaOptions o;
    o.screenshotPath = screenshotPath;
    // A count of zero or less selects frame 1.
    o.screenshotFrame = frames > 0 ? frames : 1;
    return std::make_unique<MediaSession>(world, platform, o);
}

}  // namespace engine
