// The currency screens on a fresh headless world with what the build ships: the real tables
// and UI packages, the desktop host with adverts that are ready at once and short, and a device
// language per test. Presses go through the UI root as a finger's would.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/resources/ResourceStore.h"
#include "game/config/ConfigManager.h"
#include "game/infra/Messenger.h"
#include "game/infra/ResourceManager.h"
#include "game/localisation/LanguageData.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/net/HttpTask.h"
#include "game/net/UserInfo.h"
#include "game/platform/AdController.h"
#include "game/platform/PlatformController.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/screens/ModelViewsUI.h"
#include "game/screens/menu/CionBackUI_UIView.h"
#include "game/screens/menu/ConfirmUI_UIView.h"
#include "game/screens/menu/GetFrequencyUI_UIView.h"
#include "game/screens/menu/GetPropUI_UIView.h"
#include "game/screens/menu/ShopUI_UIView.h"
#include "game/screens/menu/SubmitInfoUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "host/DesktopHost.h"
#include "uikit/GRoot.h"
#include "uikit/GText.h"
#include "uikit/UIObjectFactory.h"
#include "uikit/UIPackage.h"

namespace screenstest {

// Brings up a headless game for each test and gives the tests the means to drive and read it.
// SetUp gives the world its own store, log listener and language, installs the desktop host, then
// loads tables, texts and UI packages and steps one frame. Tests open a view through UIManager,
// reach its component with Main, click with Press and move time through the world. Toasts, log
// lines and request URLs are gathered for the checks. TearDown takes back the callbacks that point
// into the fixture.
class CurrencyScreens : public ::testing::Test {
protected:
    CurrencyScreens() : world(engine::WorldOptions{true, 1.0 / 60.0, true, 11}) {}

    void SetUp() override
    {
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for tests within one process, so no two share a store.
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("vossik-screens-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir);
        setenv("VOSSIK_RESOURCES", VOSSIK_RESOURCE_DIR, 1);
        setenv("VOSSIK_STREAMING_ASSETS", VOSSIK_STREAMING_DIR, 1);
        engine::ResourceStore::SetRoot({});
        ResourceManager::ClearCache();
        store = std::make_unique<engine::KeyValueStore>((dir / "store.sqlite").string());
        world.SetStore(store.get());
        world.input().screenSize = {1080, 1920};
        // The lambda captures nothing; the fixture travels as the opaque pointer and is cast back
        // on each line.
        engine::Log::SetListener([](engine::Severity, const std::string& l, void* self) {
            static_cast<CurrencyScreens*>(self)->logLines.push_back(l);
        }, this);
        Messenger::Cleanup();
        AdController::ResetForNewRun();
        PlatformController::ResetForNewRun();
        // Language() is asked here and not in the constructor, where a virtual call would not
        // reach a derived fixture's override.
        PlatformLanguage::SetOverride(Language());
        host::DesktopHostOptions ho;
        ho.dataDir = dir.string();
        ho.lang = Language();
        ho.adsReadyAtOnce = true;
        ho.rewardedSeconds = 0.5;
        ho.rewardedCloseAfter = 0.1;
        desktop = &host::DesktopHost::Install(world, ho);
        PlatformController::Init();
        if (PlayerSettingComponent::SettingDic().empty())
            PlayerSettingComponent::InitData();
        UserInfo::Reset();
        // The wallet test counts its remaining levels from this 5.
        UserInfo::CurLevel = 5;
        UserInfo::Strength = 3;
        UserInfo::MaxStrength = 5;
        UserInfo::DailyADStrength = 4;
        UserInfo::AdvStrength = 2;
        // Packages and registered component types outlive a test, so they are cleared before
        // LoadABPackage brings them in again.
        uikit::UIPackage::RemoveAllPackages();
        uikit::UIObjectFactory::Clear();
        ConfigManager::Instance().LoadAllConfig();
        LanguageData::Reload();
        UIManager::Instance().LoadABPackage();
        screens::InstallModelViews();
        HttpClient::Observer = [this](const HttpTask& t) { requests.push_back(t.url); };
        world.StepFrames(1);
    }
    void TearDown() override
    {
        // The observer and the log listener hold this fixture's address and must be gone before it
        // is destroyed.
        HttpClient::Observer = nullptr;
        ModelViews::Install(nullptr);
        engine::Log::SetListener(nullptr, nullptr);
        PlatformLanguage::SetOverride({});
        Messenger::Cleanup();
        std::filesystem::remove_all(dir);
    }
    // The device language of the test ("en_US" unless a test says otherwise).
    virtual std::string Language() const { return "en_US"; }

    // The root is handed a point, the button's middle in root coordinates, and not the button
    // itself. A failed ASSERT returns from Press alone, so the test body goes on after it.
    void Press(uikit::GObject* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->InternalVisible()) << button->name << " is hidden";
        uikit::GRoot::Instance().SimulateClick(button->LocalToRoot({button->width() / 2, button->height() / 2}));
    }
    // Lets the "Open" transition finish (a close is ignored while it plays).
    void Settle() { world.StepSeconds(0.5); }
    // Plays the rewarded advert the game asked for to its end and closes it.
    bool WatchAdvert()
    {
        // 600 frames of 1/60 s give 10 s for an advert of 0.5 s. The close is not tried until the
        // advert has finished, because an early one would forfeit the reward.
        for (int i = 0; i < 600; ++i) {
            world.StepFrames(1);
            if (desktop->Screen().finished && desktop->PressClose()) {
                world.StepFrames(2);
                return true;
            }
        }
        return false;
    }
    // Every toast shown so far.
    std::vector<std::string> Tips()
    {
        std::vector<std::string> texts;
        // Without a toast view there is nothing to list, so the result is empty and not an error.
        auto* tip = UIManager::Instance().GetUI<TipUI_UIView>();
        auto* com = tip ? dynamic_cast<Menu::GUI_TipUI*>(tip->MainCom()) : nullptr;
        if (!com)
            return texts;
        for (auto& item : com->m_List->Children())
            if (auto* t = dynamic_cast<Menu::GUI_TipItemCom*>(item.get()))
                texts.push_back(t->m_TipContent1->text());
        return texts;
    }
    bool Tipped(const std::string& text)
    {
        for (auto& t : Tips())
            if (t == text)
                return true;
        return false;
    }
    template <class T>
    bool Showing() const
    {
        return UIManager::Instance().GetShowingUI<T>() != nullptr;
    }
    // Precondition: view T has been opened and its main component really is a Com. Neither type
    // can be deduced, so callers name both.
    template <class Com, class T>
    Com& Main()
    {
        auto* v = UIManager::Instance().GetUI<T>();
        EXPECT_NE(v, nullptr);
        return *dynamic_cast<Com*>(v->MainCom());
    }

    engine::World world;
    std::unique_ptr<engine::KeyValueStore> store;
    std::filesystem::path dir;
    // Set from the reference Install returns; the fixture does not delete it.
    host::DesktopHost* desktop = nullptr;
    std::vector<std::string> logLines;
    std::vector<std::string> requests;
};

}  // namespace screenstest
