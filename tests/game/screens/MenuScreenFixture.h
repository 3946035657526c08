// The menu screens on a fresh headless world with the game's own built content: the tables and
// resources beside the test binary, the five asset packs loaded, the Menu and GameStage packages
// from them, a store of its own and the desktop host with adverts ready at once. Buttons are
// pressed through the UI root as a finger would; an advert is watched to its end and closed.
// With VOSSIK_SCREENS_DIR set, Shot() writes what the screen shows as a PNG there.
#pragma once

#include "game/screens/ModelViewsUI.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/resources/ResourceStore.h"
#include "game/config/ConfigManager.h"
#include "game/config/CoreUtils.h"
#include "game/config/XlsxJsonStructure.h"
#include "game/infra/AssetBundleManager.h"
#include "game/infra/Messenger.h"
#include "game/infra/ResourceManager.h"
#include "game/localisation/LanguageData.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/net/UserInfo.h"
#include "game/platform/AdController.h"
#include "game/platform/PlatformController.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/ui/GameBackUI_UIView.h"
#include "game/ui/UIManager.h"
#include "host/DesktopHost.h"
#include "uikit/GRoot.h"
#include "uikit/UIObjectFactory.h"
#include "uikit/UIPackage.h"
#include "uikit/UIRenderer.h"

namespace menutest {

namespace fs = std::filesystem;

class MenuScreenTest : public ::testing::Test {
protected:
    // lang: the device language ("ja_JP"); size: the window in pixels.
    void Start(const std::string& lang = "en_US", engine::Vec2 size = {1080, 1920})
    {
        static int counter = 0;
        dir = fs::temp_directory_path() / ("vossik-menu-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(dir);
        // The built resources and packs beside the test binary, with any tables of the test's own.
        unsetenv("VOSSIK_STREAMING_ASSETS");
        if (tables.empty()) {
            unsetenv("VOSSIK_RESOURCES");
        } else {
            const fs::path built = engine::ExecutableDir() + "/resources";
            const fs::path res = dir / "resources";
            fs::create_directories(res / "Jsons");
            for (auto& e : fs::directory_iterator(built))
                if (e.path().filename() != "Jsons")
                    fs::create_directory_symlink(e.path(), res / e.path().filename());
            for (auto& e : fs::directory_iterator(built / "Jsons"))
                fs::create_symlink(e.path(), res / "Jsons" / e.path().filename());
            for (auto& [name, data] : tables) {
                const fs::path file = res / "Jsons" / XlsxJsonStructureLoader::FileName(name);
                fs::remove(file);
                std::ofstream(file) << CoreUtils::Utils::AESEncrypt(nlohmann::json{{"data", data}}.dump()).value();
            }
            setenv("VOSSIK_RESOURCES", res.c_str(), 1);
        }
        engine::ResourceStore::SetRoot({});
        ResourceManager::ClearCache();
        PlatformLanguage::SetOverride(lang);
        engine::AudioSystem::OpenSilent();
        store = std::make_unique<engine::KeyValueStore>((dir / "store.sqlite").string());
        world = std::make_unique<engine::World>(engine::WorldOptions{true, 1.0 / 60.0, true, 7});
        world->SetStore(store.get());
        world->input().screenSize = size;
        engine::Log::SetListener(
            [](engine::Severity, const std::string& line, void* user) {
                static_cast<MenuScreenTest*>(user)->lines.push_back(line);
            },
            this);
        Messenger::Cleanup();
        UserInfo::Reset();
        uikit::UIPackage::RemoveAllPackages();
        uikit::UIObjectFactory::Clear();
        if (PlayerSettingComponent::SettingDic().empty())
            PlayerSettingComponent::InitData();
        AdController::ResetForNewRun();
        PlatformController::ResetForNewRun();
        host::DesktopHostOptions ho;
        ho.dataDir = dir.string();
        ho.lang = lang;
        ho.adsReadyAtOnce = true;
        ho.rewardedSeconds = 0.5;
        ho.rewardedCloseAfter = 0.2;
        ho.interstitialSeconds = 0.5;
        ho.interstitialCloseAfter = 0.2;
        desktop = &host::DesktopHost::Install(*world, ho);
        PlatformController::Init();
        ConfigManager::Instance().LoadAllConfig();
        LanguageData::Reload();
        AssetBundleManager::Instance().Load();
        // The packs are read off the main thread: real time passes while they load.
        for (int i = 0; i < 5000 && AssetBundleManager::Instance().IsLoading(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            world->StepFrames(1);
        }
        ASSERT_TRUE(AssetBundleManager::Instance().IsInited());
        uikit::GRoot::Instance().ApplyWindowSize(size);
        UIManager::Instance().LoadABPackage();
        screens::InstallModelViews();
        GameBackUI_UIView::SetGameBack("DefaultBack", "MainBg");
        if (const char* shots = std::getenv("VOSSIK_SCREENS_DIR")) {
            shotDir = shots;
            renderer = engine::Renderer::CreateHeadless(static_cast<int>(size.x), static_cast<int>(size.y));
            uikit::UIRenderer::Attach(*renderer);
            // Engine objects (particles) draw in root units too, as in the game.
            engine::Renderer* r = renderer.get();
            world->AddFrameHook(engine::FramePhase::LateUpdate, [r] {
                const float k = uikit::GRoot::Instance().contentScaleFactor();
                r->SetViewTransform(engine::Affine2D::Scale({k, k}));
            });
        }
        world->StepFrames(1);
    }
    void TearDown() override { Stop(); }
    // Ends the run Start began (a test may Start again afterwards).
    void Stop()
    {
        engine::Log::SetListener(nullptr, nullptr);
        ModelViews::Install(nullptr);
        renderer.reset();
        world.reset();
        store.reset();
        Messenger::Cleanup();
        UserInfo::Reset();
        PlatformLanguage::SetOverride({});
        engine::AudioSystem::Close();
        uikit::UIPackage::RemoveAllPackages();
        uikit::UIObjectFactory::Clear();
        unsetenv("VOSSIK_RESOURCES");
        engine::ResourceStore::SetRoot({});
        ResourceManager::ClearCache();
        if (!dir.empty())
            fs::remove_all(dir);
        dir.clear();
        lines.clear();
    }

    // Tables the test writes itself (by record type), in place of the built ones; set before Start.
    std::map<std::string, nlohmann::json> tables;

    PlayerDataManager& pd() { return PlayerDataManager::Instance(); }
    UIManager& ui() { return UIManager::Instance(); }

    // A tap on the middle of the object, through the root.
    void Press(uikit::GObject& o)
    {
        uikit::GRoot::Instance().SimulateClick(o.LocalToRoot({o.width() / 2, o.height() / 2}));
        world->StepFrames(1);
    }
    // The rewarded advert on screen is watched to its end and closed.
    void WatchAdvert()
    {
        ASSERT_EQ(desktop->Screen().kind, host::AdKind::Rewarded);
        world->StepSeconds(desktop->Options().rewardedSeconds + 0.1);
        ASSERT_TRUE(desktop->PressClose());
        world->StepFrames(2);
    }
    bool Logged(const std::string& part) const
    {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Opens every meta screen and writes it while it opens and at rest, under the prefix at
    // (MenuScreenShotsTest.cpp).
    void ShootEveryScreen(const std::string& at);
    // Writes the frame as <VOSSIK_SCREENS_DIR>/<name>.png when screenshots are asked for.
    void Shot(const std::string& name)
    {
        if (!renderer)
            return;
        renderer->RenderFrame();
        fs::create_directories((fs::path(shotDir) / name).parent_path());
        std::string error;
        EXPECT_TRUE(renderer->SavePng((fs::path(shotDir) / (name + ".png")).string(), &error)) << error;
    }

    fs::path dir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    host::DesktopHost* desktop = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    std::string shotDir;
    std::vector<std::string> lines;
};

}  // namespace menutest
