// The platform under the frame loop: a window with input and presentation, or nothing
// (headless, virtual clock). The app runs: BeginFrame → World::Step → EndFrame.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class World;

struct WindowOptions {
    std::string title = "vossik";
    int width = 540;  // portrait, a 9:16 phone
    int height = 960;
    bool vsync = true;
    // Which SDL renderer draws the window:
    //   Auto:     the GPU's, unless the only OpenGL driver is a software one (llvmpipe and the
    //             like): then SDL's software renderer with the engine's own compositor, which
    //             costs far less CPU and memory than software OpenGL.
    //   Gpu:      SDL's accelerated renderer whatever its driver (software if there is none).
    //   Software: SDL's software renderer with the engine's compositor.
    enum class RendererChoice { Auto, Gpu, Software };
    RendererChoice renderer = RendererChoice::Auto;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool Headless() const = 0;
    // Polls input, focus and quit into the world; returns this frame's unscaled duration
    // (< 0: the world's fixed step).
    virtual double BeginFrame(World& world) = 0;
    // Presents what was drawn and paces the loop.
    virtual void EndFrame(World& world) = 0;
    // The SDL window and renderer when there is a window (for the engine's renderer).
    virtual SDL_Window* Window() const { return nullptr; }
    virtual SDL_Renderer* Renderer() const { return nullptr; }
};

std::unique_ptr<Platform> CreateHeadlessPlatform();
// nullptr (and logged) when no window can be opened.
std::unique_ptr<Platform> CreateWindowPlatform(const WindowOptions& options);

// SIGTERM, SIGINT and SIGHUP (a desktop logging out, Ctrl-C, the terminal closing) become a
// close request (World::RequestClose) at the next frame's BeginFrame, as the window's close
// does; a second signal ends the process at once. The app installs it once, before the
// platform; the handler only sets a flag.
void InstallCloseSignals();
void PollCloseSignals(World& world);

// Runs frames until quit is requested or maxFrames (if ≥ 0) have run.
void RunFrames(World& world, Platform& platform, long maxFrames);

}  // namespace engine
