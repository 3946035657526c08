// A fresh world with its own store in a temporary folder, the settings table registered, and
// the log captured, for the player-data tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/playerdata/PlayerSettingComponent.h"

namespace testing_playerdata {

inline std::filesystem::path MakeTempDir()
{
    static int counter = 0;
    auto p = std::filesystem::temp_directory_path() /
             ("vossik-playerdata-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(p);
    return p;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir();
        store = std::make_unique<engine::KeyValueStore>((dir / "store.sqlite").string());
        ASSERT_TRUE(store->Ok());
        world = std::make_unique<engine::World>();
        world->SetStore(store.get());
        if (PlayerSettingComponent::SettingDic().empty())
            PlayerSettingComponent::InitData();
        engine::Log::SetListener(
            [](engine::Severity, const std::string& line, void* user) {
                static_cast<StoreTest*>(user)->lines.push_back(line);
            },
            this);
    }
    void TearDown() override
    {
        engine::Log::SetListener(nullptr, nullptr);
        world.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }

    // Number of captured log lines containing text.
    int Logged(const std::string& text) const
    {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    std::vector<std::string> lines;
};

}  // namespace testing_playerdata
