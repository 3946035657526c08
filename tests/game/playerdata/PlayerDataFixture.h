// A fresh world with its own store in a temporary folder, the settings table registered, and
// the log captured, for the player-data tests.
#pragma once

#include "../RecordedViews.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/config/ConfigManager.h"
#include "game/config/CoreUtils.h"
#include "game/config/XlsxJsonStructure.h"
#include "game/infra/Messenger.h"
#include "game/localisation/LanguageData.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/PlayerSettingComponent.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_playerdata {

inline std::filesystem::path MakeTempDir()
{
    static int counter = 0;
    auto p = std::filesystem::temp_directory_path() /
             ("vossik-playerdata-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(p);
    return p;
}

// Counts broadcasts of the given bus events while it lives.
class EventCounter {
public:
    explicit EventCounter(std::vector<std::string> events) : names(std::move(events))
    {
        for (const auto& n : names)
            kept.push_back(Messenger::AddListener(n, engine::Delegate::Keyed(&counts[n], [this, n] { ++counts[n]; })));
    }
    int operator[](const std::string& n) { return counts[n]; }

private:
    std::vector<std::string> names;
    std::map<std::string, int> counts;
    std::vector<engine::Subscription> kept;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir();
        store = std::make_unique<engine::KeyValueStore>((dir / "store.sqlite").string());
        ASSERT_TRUE(store->Ok());
        Messenger::Cleanup();
        UserInfo::Reset();
        world = std::make_unique<engine::World>();
        world->SetStore(store.get());
        if (PlayerSettingComponent::SettingDic().empty())
            PlayerSettingComponent::InitData();
        engine::Log::SetListener([](engine::Severity, const std::string& line,
                                    void* user) { static_cast<StoreTest*>(user)->lines.push_back(line); },
                                 this);
    }
    void TearDown() override
    {
        engine::Log::SetListener(nullptr, nullptr);
        world.reset();
        Messenger::Cleanup();
        UserInfo::Reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }

    // Writes the nine tables and the text table (JSON arrays by record type; absent ones empty)
    // enciphered into a resource folder of this test, as the build does, and loads them.
    void LoadTables(const std::map<std::string, std::string>& arrays)
    {
        auto res = dir / "resources";
        std::filesystem::create_directories(res / "Jsons");
        for (const char* name : {"LevelInfo", "SkinInfo", "TaskInfo", "BoxInfo", "ShopInfo", "PropInfo", "SoundInfo",
                                 "GuideInfo", "LotteryInfo", "LanguageInfo"}) {
            auto it = arrays.find(name);
            std::string doc = std::string(R"({"data":)") + (it == arrays.end() ? "[]" : it->second) + "}";
            std::ofstream out(res / "Jsons" / XlsxJsonStructureLoader::FileName(name), std::ios::binary);
            out << CoreUtils::Utils::AESEncrypt(doc).value_or("");
        }
        setenv("VOSSIK_RESOURCES", res.c_str(), 1);
        ConfigManager::Instance().LoadAllConfig();
        LanguageData::Reload();
    }

    // Number of captured log lines containing text.
    int Logged(const std::string& text) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    std::vector<std::string> lines;
    RecordedViews views;  // what the player data asked to open
};

} // namespace testing_playerdata
