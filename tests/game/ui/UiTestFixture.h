// A fresh world with the real UI packages (LaunchPack from the resources, Menu and GameStage
// from the staged pack folders of the build) and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "game/ui/UIManager.h"
#include "uikit/GRoot.h"
#include "uikit/UIObjectFactory.h"
#include "uikit/UIPackage.h"

struct UiGameFixture {
    static inline std::vector<std::string> lines;
    engine::World world;

    UiGameFixture()
    {
        lines.clear();
        engine::Log::SetListener([](engine::Severity, const std::string& l, void*) { lines.push_back(l); }, nullptr);
        uikit::UIPackage::RemoveAllPackages();
        uikit::UIObjectFactory::Clear();
        world.input().screenSize = {1080, 1920};
        // The packs' source folders, as the build staged them.
        UIManager::PackTextSource = [](const std::string& pack, const std::string& entry) -> std::optional<std::string> {
            std::ifstream in(std::string(VOSSIK_STAGING_DIR) + "/" + pack + "/" + entry, std::ios::binary);
            if (!in)
                return std::nullopt;
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        };
        UIManager::SoundSwitchSource = [] { return true; };
        UIManager::Instance().LoadABPackage();
    }
    ~UiGameFixture()
    {
        engine::Log::SetListener(nullptr, nullptr);
        UIManager::PackTextSource = nullptr;
        UIManager::SoundSwitchSource = nullptr;
        uikit::UIPackage::RemoveAllPackages();
        uikit::UIObjectFactory::Clear();
    }
    static bool Logged(const std::string& part)
    {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};
