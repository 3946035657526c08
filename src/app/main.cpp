// vossik: the game's executable. Parses the command line, opens the player's data folder
// and store, builds the world and runs the frame loop windowed or headless.
#include <chrono>
#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/BackButton.h"
#include "app/CommandLine.h"
#include "app/FramePacing.h"
#include "app/FrameStats.h"
#include "app/Recording.h"
#include "app/ScreenGallery.h"
#include "app/Session.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/MediaSession.h"
#include "engine/text/Fonts.h"
#include "game/entry/Init.h"
#include "game/entry/PlayLevel.h"
#include "game/localisation/LanguageData.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/net/HttpUtils.h"
#include "game/screens/ModelViewsUI.h"
#include "game/screens/menu/LoadingUI_UIView.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/screens/menu/WaitUI_UIView.h"
#include "game/stage/StageBoardView.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIRendering.h"
#include "host/DesktopHost.h"
#include "host/DesktopHostView.h"

namespace {
// Start-up timing: at the first frame that shows the main menu (once it is drawn: the renderer's
// hook came first), one line with the time since the process started, the part of it the
// loading screen spent in its own prescribed waits, and what that first frame itself took.
void QuitAtTheMenu(engine::World& world, std::chrono::steady_clock::time_point started)
{
    using clock = std::chrono::steady_clock;
    auto frameStart = std::make_shared<clock::time_point>(started);
    world.AddFrameHook(engine::FramePhase::EarlyUpdate, [frameStart] { *frameStart = clock::now(); });
    world.AddFrameHook(engine::FramePhase::Render, [&world, started, frameStart] {
        if (world.QuitRequested() || !UIManager::HasInstance() || !UIManager::Instance().GetShowingUI<MainMenu_UIView>())
            return;
        const auto now = clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - started).count();
        const double frameMs = std::chrono::duration<double, std::milli>(now - *frameStart).count();
        std::printf("main menu: %.1f ms after start, frame %lld; the loading screen's own waits %.0f ms; "
                    "the menu's first frame %.1f ms\n",
                    ms, static_cast<long long>(world.clock().FrameCount()),
                    LoadingUI_UIView::PrescribedWaitSeconds() * 1000, frameMs);
        std::fflush(stdout);
        world.RequestQuit();
    });
}
}  // namespace

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = app::ParseCommandLine(args, error);
    if (!cl) {
        std::fprintf(stderr, "vossik: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (cl->help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    if (cl->version) {
        std::printf("vossik %s\n", VOSSIK_VERSION);
        return 0;
    }

    // A replay takes its seed, language, way in and frame size from the recording.
    std::optional<recording::Script> script;
    if (!cl->script.empty()) {
        script = recording::Load(cl->script, error);
        if (!script) {
            std::fprintf(stderr, "vossik: %s\n", error.c_str());
            return 2;
        }
        cl->seed = script->seed;
        if (cl->lang.empty())
            cl->lang = script->lang;
        cl->playLevel = script->level;
        cl->autoplay = false;  // the recorded taps include the built-in player's
        cl->width = script->width;
        cl->height = script->height;
        if (cl->frames < 0) {
            const double last = script->end ? *script->end : (script->taps.empty() ? 0 : script->taps.back().time) + 5;
            // The times count from the first screen; the packs take some frames before it.
            cl->frames = static_cast<long>(std::ceil(last * 60)) + app::DefaultHeadlessFrames;
        }
    }
    if (!cl->record.empty() && !cl->seed)
        cl->seed = std::random_device{}();  // a recording is replayed with the seed it was played with

    // The models open their screens through the screens' side of the seam, and the board
    // and level logic show the board on the stage.
    screens::InstallModelViews();
    stage::InstallBoardView();
    if (!cl->lang.empty())
        PlatformLanguage::SetOverride(cl->lang);  // the device language the host would report
    LanguageData::ApplyFontFace();
    // The terminal gets warnings and errors; the log file gets every line.
    engine::Log::SetConsoleThreshold(cl->verbose ? engine::Severity::Debug : engine::Severity::Warning);
    if (!cl->gallery.empty()) {
        try {
            return screengallery::Run(cl->gallery, cl->lang);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vossik: the gallery cannot be written to %s: %s\n", cl->gallery.c_str(), e.what());
            return 1;
        }
    }

    const std::string dataDir = cl->dataDir.empty() ? engine::DefaultDataDir() : cl->dataDir;
    if (!engine::EnsureDir(dataDir)) {
        std::fprintf(stderr, "vossik: cannot create the data folder %s\n", dataDir.c_str());
        return 1;
    }
    if (cl->notifications) {
        std::fputs(host::DescribeNotifications(dataDir, engine::SystemUtcNowMs()).c_str(), stdout);
        return 0;
    }
    // From here a closed window, SIGTERM or Ctrl-C ends the frame loop at the next frame; every
    // value is stored as it changes, so nothing is left to save.
    engine::InstallCloseSignals();
    // One running game per data folder: a second one would share its store and its log.
    std::unique_ptr<engine::FolderLock> folderLock;
    std::string lockError;
    switch (engine::FolderLock::Take(dataDir, folderLock, lockError)) {
    case engine::FolderLock::Result::Taken: break;
    case engine::FolderLock::Result::HeldElsewhere:
        std::fprintf(stderr, "vossik: %s\n", lockError.c_str());
        return 1;
    case engine::FolderLock::Result::Unlockable:
        std::fprintf(stderr, "vossik: warning: %s\n", lockError.c_str());
        break;
    }
    engine::Log::OpenFile(dataDir + "/vossik.log");
    engine::KeyValueStore store(dataDir + "/store.sqlite");
    if (store.Unreadable()) {
        // The player's progress is in that file: playing on without it would look like a loss.
        std::fprintf(stderr, "vossik: %s\n", store.Problem().c_str());
        engine::Log::OpenFile({});
        return 1;
    }
    HttpUtils::LoadClientConfig(cl->configPath.empty() ? dataDir + "/client.conf" : cl->configPath);

    engine::WorldOptions wo;
    wo.headless = cl->headless;
    if (cl->seed) {
        wo.seeded = true;
        wo.seed = *cl->seed;
    }
    engine::World world(wo);
    world.SetStore(&store);
    world.input().multiTouchEnabled = false;
    std::unique_ptr<framestats::Recorder> frameStats;
    if (cl->frameStats)
        frameStats = std::make_unique<framestats::Recorder>(world);
    std::unique_ptr<recording::Recorder> recorder;
    if (!cl->record.empty()) {
        recording::Script header;
        header.seed = *cl->seed;
        header.lang = cl->lang.empty() ? PlatformLanguage::LanguageAndCountry() : cl->lang;
        header.level = cl->playLevel;
        header.width = static_cast<int>(world.input().screenSize.x);
        header.height = static_cast<int>(world.input().screenSize.y);
        if (cl->headless) {
            header.width = cl->width;
            header.height = cl->height;
        }
        recorder = std::make_unique<recording::Recorder>();
        if (!recorder->Open(cl->record, header, world, error)) {
            std::fprintf(stderr, "vossik: %s\n", error.c_str());
            return 1;
        }
    }
    backbutton::Install(world);
    std::unique_ptr<recording::BackPresses> backPresses;
    if (!cl->backAt.empty())
        backPresses = std::make_unique<recording::BackPresses>(world, cl->backAt);
    recording::Replayer* replayer = nullptr;
    if (script) {
        replayer = &world.CreateObject("ScriptReplay").AddComponent<recording::Replayer>();
        replayer->Play(*script, world);
    }

    std::unique_ptr<engine::Platform> platform;
    if (cl->headless) {
        platform = engine::CreateHeadlessPlatform();
    } else {
        engine::WindowOptions window;
        using Choice = engine::WindowOptions::RendererChoice;
        window.renderer = cl->renderer == "gpu"        ? Choice::Gpu
                          : cl->renderer == "software" ? Choice::Software
                                                       : Choice::Auto;
        platform = engine::CreateWindowPlatform(window);
        if (!platform) {
            std::fprintf(stderr, "vossik: no window could be opened; run with --headless\n");
            return 1;
        }
    }
    // --screenshot-frame N captures while frame N is drawn; without it the last frame is drawn
    // and written once the run is over.
    engine::MediaOptions mo;
    if (cl->screenshotFrame > 0) {
        mo.screenshotPath = cl->screenshot;
        mo.screenshotFrame = cl->screenshotFrame;
    }
    mo.headlessWidth = cl->width;
    mo.headlessHeight = cl->height;
    if (cl->headless)
        world.input().screenSize = {static_cast<float>(cl->width), static_cast<float>(cl->height)};
    auto media = std::make_unique<engine::MediaSession>(world, *platform, mo);
    if (media && media->renderer() && cl->showDirty)
        media->renderer()->SetShowDirty(true);
    if (media && media->renderer() && !engine::Fonts::Get("FONT", 32, false, false, false)) {
        // Every screen is text: without a font the game would run unreadable.
        std::fprintf(stderr, "vossik: no usable font: the game's font and the system's fonts cannot be opened\n");
        return 1;
    }

    // The host activity the game finds by class name.
    if (cl->host == "desktop") {
        host::DesktopHostOptions ho;
        ho.dataDir = dataDir;
        ho.lang = cl->lang;
        ho.versionName = VOSSIK_VERSION;
        ho.adsReadyAtOnce = cl->adsReady;
        auto& desktop = host::DesktopHost::Install(world, ho);
        if (media && media->renderer())
            host::AttachHostView(desktop, *media->renderer());
        playlevel::AdvertCloser = [] { return host::DesktopHost::Current() && host::DesktopHost::Current()->PressClose(); };
    }

    int code = 0;
    // Content the game cannot use (a damaged table, say) ends the run with its reason rather
    // than an abort; the reason names the file.
    try {
        if (cl->playLevel > 0) {
            // The development entry prepares what the stage needs itself, without the start-up
            // object's menu path.
            code = playlevel::Run(world, *platform, media->renderer(), static_cast<int>(cl->playLevel), cl->autoplay,
                                  cl->frames);
        } else {
            // The game: the start-up object's sequence runs before the first frame and ends by
            // opening the loading screen, which brings up the account and the main menu.
            uirendering::Attach(world, media ? media->renderer() : nullptr);
            Init::SetFirstScreen([] { UIManager::Instance().OpenUI<LoadingUI_UIView>(); });
            if (cl->session > 0) {
                session::Options so;
                so.levels = static_cast<int>(cl->session);
                so.shotsDir = cl->shots;
                code = session::Run(world, *platform, media ? media->renderer() : nullptr, so);
            } else {
                if (cl->untilMenu)
                    QuitAtTheMenu(world, started);
                world.CreateObject("Init").AddComponent<Init>();
                framepacing::Run(world, *platform, cl->frames);
            }
            if (!Init::StartupError().empty()) {
                std::fprintf(stderr, "vossik: %s\n", Init::StartupError().c_str());
                code = 1;
            }
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("stopped: ") + e.what());
        std::fprintf(stderr, "vossik: %s\n", e.what());
        code = 1;
    }
    if (world.CloseRequested() && Init::StartupError().empty()) {
        engine::Log::Info("closed by the player or the system: the game ends here, its values are stored");
        code = 0;  // closing the game is an ordinary end, even in the middle of a level
    }
    if (replayer && replayer->Missed() > 0)
        std::fprintf(stderr, "vossik: %d of the script's taps found nothing to tap\n", replayer->Missed());
    recorder.reset();
    if (!cl->screenshot.empty() && cl->screenshotFrame <= 0) {
        std::string shotError;
        engine::Renderer* renderer = media ? media->renderer() : nullptr;
        if (renderer)
            renderer->RenderFrame();
        if (!renderer || !renderer->SavePng(cl->screenshot, &shotError)) {
            std::fprintf(stderr, "vossik: the screenshot %s cannot be written: %s\n", cl->screenshot.c_str(),
                         renderer ? shotError.c_str() : "nothing is drawn");
            code = code == 0 ? 1 : code;
        }
    }
    if (frameStats)
        std::printf("%s\n", frameStats->Summary().c_str());
    media.reset();
    engine::Log::OpenFile({});
    return code;
}
