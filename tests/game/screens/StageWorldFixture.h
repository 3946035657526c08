// The game stage headless in the real game loop at one aspect and in one language, with a store
// of its own, for the tests that play on the stage and those that take screenshots of what a
// player sees during a level (build/screenshots/<folder>/<aspect>/<what>_<language>.png).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "game/entry/PlayLevel.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/screens/ModelViewsUI.h"
#include "uikit/GRoot.h"

namespace stageshots {

struct Aspect {
    const char* name;
    int w, h;
};

// Every aspect is shot in English; the other languages at 9:16.
inline const Aspect Aspects[] = {{"9x16", 1080, 1920}, {"9x21", 1080, 2520}, {"3x4", 1440, 1920}};
inline const char* const OtherLanguages[] = {"id_ID", "ja_JP", "ko_KR", "ru_RU"};

// The stage's world: a store of its own (removed with it), the world, the headless platform and
// the stage made ready as the play-one-level entry does; drawn when a renderer is wanted.
class StageWorld {
public:
    StageWorld(const Aspect& a, const std::string& lang, const std::string& tag, bool drawn) : aspect(a)
    {
        PlatformLanguage::SetOverride(lang);
        storeFile = std::filesystem::temp_directory_path() /
                    ("vossik-" + tag + "-" + std::to_string(::getpid()) + ".sqlite");
        std::filesystem::remove(storeFile);
        store = std::make_unique<engine::KeyValueStore>(storeFile.string());
        world = std::make_unique<engine::World>();
        world->SetStore(store.get());
        world->input().screenSize = {static_cast<float>(a.w), static_cast<float>(a.h)};
        platform = engine::CreateHeadlessPlatform();
        if (drawn) {
            renderer = engine::Renderer::CreateHeadless(a.w, a.h);
            renderer->Attach(*world);
            renderer->SetDrawEveryFrame(false);
        }
        screens::InstallModelViews();
        std::string error;
        ready = playlevel::PrepareStage(*world, *platform, renderer.get(), error);
        EXPECT_TRUE(ready) << error;
    }
    ~StageWorld()
    {
        PlatformLanguage::SetOverride({});
        renderer.reset();
        world.reset();
        store.reset();
        std::filesystem::remove(storeFile);
    }
    StageWorld(const StageWorld&) = delete;
    StageWorld& operator=(const StageWorld&) = delete;

    void Seconds(double s) { world->StepSeconds(s); }
    // Steps frames until done() holds, for at most limit seconds of game time.
    bool Until(const std::function<bool()>& done, double limit)
    {
        for (double t = 0; t < limit; t += 1.0 / 60) {
            if (done())
                return true;
            world->Step();
        }
        return done();
    }

    Aspect aspect;
    std::filesystem::path storeFile;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Renderer> renderer;
    bool ready = false;
};

// The drawn stage at one aspect and in one language, writing its shots to
// build/screenshots/<folder>/<aspect>/.
class StageShots : public StageWorld {
public:
    StageShots(const Aspect& a, const std::string& lang, const std::string& folder)
        : StageWorld(a, lang, folder + "-shots", true), tag(lang.substr(0, 2))
    {
        dir = std::filesystem::path("screenshots") / folder / a.name;
        std::filesystem::create_directories(dir);
    }

    // Writes the frame as <what>_<language>.png; none of the given objects reaches out of the screen.
    void Shot(const std::string& what, const std::vector<uikit::GObject*>& onScreen = {})
    {
        renderer->RenderFrame();
        std::string error;
        EXPECT_TRUE(renderer->SavePng((dir / (what + "_" + tag + ".png")).string(), &error)) << error;
        const auto& root = uikit::GRoot::Instance();
        for (uikit::GObject* o : onScreen) {
            const engine::Rect b = o->RootBounds();
            EXPECT_GE(b.x, -2) << what << " " << aspect.name << " " << o->name;
            EXPECT_GE(b.y, -2) << what << " " << aspect.name << " " << o->name;
            EXPECT_LE(b.x + b.w, root.width() + 2) << what << " " << aspect.name << " " << o->name;
            EXPECT_LE(b.y + b.h, root.height() + 2) << what << " " << aspect.name << " " << o->name;
        }
    }

    std::string tag;
    std::filesystem::path dir;
};

}  // namespace stageshots
