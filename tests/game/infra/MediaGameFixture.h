// A fresh world with its own store, a resource folder and a streaming-assets folder of its own
// (packs written by the test), the settings registered and the log captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/MediaFixtures.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/resources/ResourceStore.h"
#include "game/config/CoreUtils.h"
#include "game/config/XlsxJsonStructure.h"
#include "game/infra/AssetBundleManager.h"
#include "game/infra/ResourceManager.h"
#include "game/playerdata/PlayerSettingComponent.h"

namespace mediatest {

// Base for tests that need packs, resources or sound. Files must be written before the loading
// starts: a test calls the Write helpers, then LoadPacks or StartLoadingAndWait, and reads the
// results through the managers and Logged. SetUp and TearDown may also be called by a test itself
// to start over, so each has to leave nothing of the previous round behind.
class GameMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines.clear();
        static int counter = 0;
        // The counter gives each SetUp a folder of its own, also when one test calls it several
        // times in the same process.
        dir = std::filesystem::temp_directory_path() /
              ("vossik-media-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir / "resources");
        std::filesystem::create_directories(dir / "StreamingAssets");
        setenv("VOSSIK_RESOURCES", (dir / "resources").c_str(), 1);
        setenv("VOSSIK_STREAMING_ASSETS", (dir / "StreamingAssets").c_str(), 1);
        engine::ResourceStore::SetRoot({});
        // The cache is static and would otherwise hand objects of an earlier test to this one.
        ResourceManager::ClearCache();
        engine::AudioSystem::OpenSilent();
        store = std::make_unique<engine::KeyValueStore>((dir / "store.sqlite").string());
        world = std::make_unique<engine::World>();
        world->SetStore(store.get());
        // The settings are static too and stay registered between tests, so they are set up only
        // when still empty.
        if (PlayerSettingComponent::SettingDic().empty())
            PlayerSettingComponent::InitData();
        // Registered last, so messages from the set-up above do not reach the collected lines.
        engine::Log::SetListener(
            [](engine::Severity, const std::string& line, void* user) {
                static_cast<GameMediaTest*>(user)->lines.push_back(line);
            },
            this);
    }
    void TearDown() override
    {
        // The listener goes first, since it holds a pointer to this fixture; then the world, which
        // uses the store, and then the store, whose file lies in the folder removed at the end.
        engine::Log::SetListener(nullptr, nullptr);
        world.reset();
        store.reset();
        ResourceManager::ClearCache();
        engine::AudioSystem::Close();
        unsetenv("VOSSIK_RESOURCES");
        unsetenv("VOSSIK_STREAMING_ASSETS");
        std::filesystem::remove_all(dir);
    }

    void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
    {
        // Keys may name subfolders, such as Jsons/ for the tables, which do not exist yet.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream o(p, std::ios::binary);
        o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void WriteResource(const std::string& key, const std::vector<uint8_t>& bytes)
    {
        WriteFile(dir / "resources" / key, bytes);
    }
    void WritePack(const std::string& name, const std::vector<PackItem>& items)
    {
        WriteFile(dir / "StreamingAssets" / name, Pack(items));
    }
    // All five packs (empty unless given), then loads them.
    void LoadPacks(std::map<std::string, std::vector<PackItem>> content = {})
    {
        // A pack already on disk is kept, even if the argument names it too. For a pack not given,
        // content[p] inserts an empty list and an empty pack is written; that is why the map is
        // taken by value.
        for (const char* p : {"gameback", "effects", "sounds", "menu", "gamestage"})
            if (!std::filesystem::exists(dir / "StreamingAssets" / p))
                WritePack(p, content[p]);
        StartLoadingAndWait();
    }
    // The packs are read on a thread of their own: run frames until the loading has ended.
    void StartLoadingAndWait()
    {
        AssetBundleManager::Instance().Load();
        // Real time, because the reading thread does not follow the world's clock. The limit keeps
        // a stuck load from hanging the run; on timeout the method returns without a failure of
        // its own, so the caller's checks have to show it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (AssetBundleManager::Instance().IsLoading() && std::chrono::steady_clock::now() < until) {
            world->Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // The enciphered SoundInfo table in the resource folder.
    void WriteSoundTable(const std::string& dataJson)
    {
        // The argument must be the complete JSON value, brackets included. The document around it
        // is never empty, so the cipher always returns a value here.
        const std::string doc = "{\"data\":" + dataJson + "}";
        const std::string cipher = CoreUtils::Utils::AESEncrypt(doc).value();
        WriteResource("Jsons/" + XlsxJsonStructureLoader::FileName("SoundInfo"), Bytes(cipher));
    }
    // Counts lines that contain the text anywhere, so the time head does not matter; a line
    // holding it twice counts once.
    int Logged(const std::string& text) const
    {
        int n = 0;
        for (auto& l : lines)
            n += l.find(text) != std::string::npos;
        return n;
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::KeyValueStore> store;
    // Declared after the store and therefore destroyed before it, even if TearDown did not run.
    std::unique_ptr<engine::World> world;
    std::vector<std::string> lines;
};

}  // namespace mediatest
