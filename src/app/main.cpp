// vossik: the game's executable. Parses the command line, opens the player's data folder
// and store, builds the world and runs the frame loop windowed or headless.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/MediaSession.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/net/HttpUtils.h"
#include "game/stage/PlayLevel.h"
#include "game/ui/Gallery.h"

int main(int argc, char** argv)
{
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

    if (!cl->lang.empty())
        PlatformLanguage::SetOverride(cl->lang);  // the device language the host would report
    if (!cl->gallery.empty())
        return gallery::Run(cl->gallery);

    const std::string dataDir = cl->dataDir.empty() ? engine::DefaultDataDir() : cl->dataDir;
    if (!engine::EnsureDir(dataDir)) {
        std::fprintf(stderr, "vossik: cannot create the data folder %s\n", dataDir.c_str());
        return 1;
    }
    engine::Log::OpenFile(dataDir + "/vossik.log");
    engine::KeyValueStore store(dataDir + "/store.sqlite");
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

    std::unique_ptr<engine::Platform> platform;
    if (cl->headless) {
        platform = engine::CreateHeadlessPlatform();
    } else {
        platform = engine::CreateWindowPlatform({});
        if (!platform) {
            std::fprintf(stderr, "vossik: no window could be opened; run with --headless\n");
            return 1;
        }
    }
    auto media = engine::StartMedia(world, *platform, cl->screenshot, cl->frames);
    int code = 0;
    if (cl->playLevel > 0)
        code = playlevel::Run(world, *platform, media->renderer(), static_cast<int>(cl->playLevel), cl->autoplay,
                              cl->frames);
    else
        engine::RunFrames(world, *platform, cl->frames);
    media.reset();
    engine::Log::OpenFile({});
    return code;
}
