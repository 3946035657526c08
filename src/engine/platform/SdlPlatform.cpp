#include <SDL.h>
#ifdef __linux__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {
// The name of the OpenGL driver a context gets on this display ("" when there is none).
std::string OpenGlDriver()
{
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe)
        return {};
    std::string name;
    if (SDL_GLContext gl = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int kGlRenderer = 0x1F01;
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* s = get(kGlRenderer))
                name = reinterpret_cast<const char*>(s);
        SDL_GL_DeleteContext(gl);
    }
    SDL_DestroyWindow(probe);
    return name;
}

// Linux lists its GPUs under /dev/dri; with none there, any OpenGL is a software one, and
// loading it only to ask would cost the tens of megabytes the software path saves.
bool NoGpuDevice()
{
#ifdef __linux__
    std::error_code ec;
    return !std::filesystem::exists("/dev/dri", ec) || std::filesystem::is_empty("/dev/dri", ec);
#else
    return false;
#endif
}

bool SoftwareGl(const std::string& driver)
{
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "Basic Render"})
        if (driver.find(soft) != std::string::npos)
            return true;
    return false;
}

// What the display says about the OpenGL a window would get, known without loading a driver.
enum class GlHint { Unknown, Software };

// An X server without direct rendering (DRI2, DRI3; or the NV-GLX of NVIDIA's own driver) —
// Xvfb, a VNC or remote display — can only give a window indirect, software OpenGL. Asked over
// a connection of our own through the X library SDL has loaded already.
GlHint AskXServer()
{
#ifdef __linux__
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || std::string(video) != "x11")
        return GlHint::Unknown;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11)
        return GlHint::Unknown;
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    using Query = int (*)(void*, const char*, int*, int*, int*);
    auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    auto query = reinterpret_cast<Query>(dlsym(x11, "XQueryExtension"));
    GlHint hint = GlHint::Unknown;
    if (open && close && query) {
        if (void* display = open(nullptr)) {
            int op = 0, event = 0, error = 0;
            bool direct = false;
            for (const char* ext : {"DRI3", "DRI2", "NV-GLX"})
                direct = direct || query(display, ext, &op, &event, &error);
            hint = direct ? GlHint::Unknown : GlHint::Software;
            close(display);
        }
    }
    dlclose(x11);
    return hint;
#else
    return GlHint::Unknown;
#endif
}

// Why the CPU path is the cheaper one, when that is known without loading the OpenGL driver
// ("" when only the driver itself can tell).
std::string SoftwareGlWithoutProbe()
{
    if (NoGpuDevice())
        return "no GPU device (/dev/dri)";
    if (const char* e = std::getenv("LIBGL_ALWAYS_SOFTWARE"); e && *e && std::string(e) != "0")
        return "LIBGL_ALWAYS_SOFTWARE is set";
    if (AskXServer() == GlHint::Software)
        return "the X server offers no direct rendering";
    return {};
}

class SdlPlatform final : public Platform {
public:
    bool Open(const WindowOptions& o)
    {
        // The close signals are the app's (InstallCloseSignals), the same with a window or without.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Error(std::string("cannot start the video system: ") + SDL_GetError());
            return false;
        }
        videoUp = true;
        window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            Log::Error(std::string("cannot open a window: ") + SDL_GetError());
            return false;
        }
        using Choice = WindowOptions::RendererChoice;
        bool software = o.renderer == Choice::Software;
        const std::string known = o.renderer == Choice::Auto ? SoftwareGlWithoutProbe() : std::string();
        if (!known.empty()) {
            Log::Info("renderer: " + known + "; drawing with the CPU compositor (--renderer gpu for OpenGL)");
            software = true;
        } else if (o.renderer == Choice::Auto) {
            // A GPU device and a direct-rendering display still do not say the driver is a
            // hardware one (a virtual machine's GPU without 3D gets a software driver): only a
            // context can tell, so the driver is loaded once to ask.
            const std::string driver = OpenGlDriver();
            if (SoftwareGl(driver)) {
                Log::Info("renderer: the OpenGL driver is a software one (" + driver +
                          "); drawing with the CPU compositor instead (--renderer gpu to keep OpenGL)");
                software = true;
            }
        }
        Uint32 flags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        // SDL would otherwise present a software renderer's window surface through an OpenGL
        // texture, which is the very cost the software path avoids.
        if (software)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!software)
            renderer = SDL_CreateRenderer(window, -1, flags);
        if (!renderer)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) {
            Log::Error(std::string("cannot create a renderer: ") + SDL_GetError());
            return false;
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        // A software renderer's frame is kept from one frame to the next (the engine's renderer
        // redraws only what changed): it is not cleared here.
        keepsFrame = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        last = SDL_GetPerformanceCounter();
        return true;
    }

    ~SdlPlatform() override
    {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        if (videoUp) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            // The last one out shuts SDL down fully, which also releases its desktop-bus link.
            if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
                SDL_Quit();
        }
    }

    bool Headless() const override { return false; }
    SDL_Window* Window() const override { return window; }
    SDL_Renderer* Renderer() const override { return renderer; }

    double BeginFrame(World& world) override
    {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        world.input().screenSize = {static_cast<float>(w), static_cast<float>(h)};
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        float sx = ww > 0 ? static_cast<float>(w) / ww : 1.0f;
        float sy = wh > 0 ? static_cast<float>(h) / wh : 1.0f;

        PollCloseSignals(world);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: world.RequestClose(); break;
            case SDL_TEXTINPUT: world.input().PushText({TextEvent::Kind::Text, e.text.text}); break;
            case SDL_TEXTEDITING: world.input().PushText({TextEvent::Kind::Composition, e.edit.text}); break;
            case SDL_KEYDOWN:
                if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat) {
                    world.input().PushBack();
                } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
                    world.input().PushText({TextEvent::Kind::Backspace, {}});
                } else if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI))) {
                    // Paste arrives as typed text; the input's own limit and the screen's checks apply.
                    if (char* clip = SDL_GetClipboardText()) {
                        if (*clip)
                            world.input().PushText({TextEvent::Kind::Text, clip});
                        SDL_free(clip);
                    }
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    world.DeliverFocus(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    world.DeliverFocus(false);
                break;
            // A touch screen's fingers arrive as touches of their own; SDL also echoes the
            // first finger as a mouse, which is dropped so a tap is not seen twice.
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                   : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
                // Finger ids start above the mouse's id 0.
                int id = 1 + static_cast<int>(e.tfinger.fingerId & 0x3FFFFFFF);
                world.input().Push(
                    {id, phase, {e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)}});
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID)
                    break;
                if (e.button.button == SDL_BUTTON_LEFT) {
                    mouseDown = true;
                    world.input().Push({0, TouchPhase::Began, {e.button.x * sx, e.button.y * sy}});
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                    world.input().Push({0, TouchPhase::Moved, {e.motion.x * sx, e.motion.y * sy}});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    world.input().Push({0, TouchPhase::Ended, {e.button.x * sx, e.button.y * sy}});
                }
                break;
            default: break;
            }
        }
        if (!keepsFrame) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }

        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
        last = now;
        // A long stall (window dragged, debugger) is not a giant step of game time.
        return std::clamp(dt, 0.0, 0.1);
    }

    void EndFrame(World&) override
    {
        SDL_RenderPresent(renderer);
        // Vsync may be absent (virtual displays): keep to about 60 frames a second anyway.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
        if (spent < 1.0 / 60.0)
            SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
    }

private:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool videoUp = false;
    bool mouseDown = false;
    bool keepsFrame = false;
    Uint64 last = 0;
};
}  // namespace

std::unique_ptr<Platform> CreateWindowPlatform(const WindowOptions& options)
{
    auto p = std::make_unique<SdlPlatform>();
    if (!p->Open(options))
        return nullptr;
    return p;
}

}  // namespace engine
