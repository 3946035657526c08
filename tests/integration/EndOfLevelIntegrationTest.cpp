// A level's end against the real development server on loopback, on the shipped tables and
// packs: the built-in player wins the account's level, the pass goes to the server behind the
// wait view, the settlement's next level spends one energy on the server, and a restart from
// the pause screen spends one more and leaves the new level's clock running.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DevServer.h"
#include "OnlineWorld.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "game/entry/PlayLevel.h"
#include "game/infra/Messenger.h"
#include "game/level/AutoPlayer.h"
#include "game/level/GameManager.h"
#include "game/net/HttpUtils.h"
#include "game/net/NetManager.h"
#include "game/net/UserInfo.h"
#include "game/platform/AdController.h"
#include "game/platform/PlatformController.h"
#include "game/screens/ModelViewsUI.h"
#include "game/screens/ingame/EndOfLevelPlayer.h"
#include "game/screens/ingame/PauseUI_UIView.h"
#include "game/screens/ingame/PlayerGuideUI_UIView.h"
#include "game/screens/ingame/SettlementUI_UIView.h"
#include "game/screens/menu/WaitUI_UIView.h"
#include "game/ui/UIManager.h"
#include "game/ui/bindings/Menu/MenuBinder.h"
#include "host/DesktopHost.h"
#include "uikit/GRoot.h"

namespace {

struct EndOfLevelOnline : ::testing::Test {
    testnet::DevConfig config{"end-of-level"};
    testnet::DevServer server{config};
    engine::KeyValueStore store{(config.dir / "store.sqlite").string()};
    engine::World world;
    std::unique_ptr<engine::Platform> platform = engine::CreateHeadlessPlatform();
    host::DesktopHost* desktop = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(server.Start()) << "vossik-server did not start";
        world.SetStore(&store);
        bool configRead = false;
        desktop = &testnet::PrepareOnlineWorld(world, config, configRead);
        screens::InstallModelViews();
        ASSERT_TRUE(configRead);
        std::string error;
        ASSERT_TRUE(playlevel::PrepareStage(world, *platform, nullptr, error)) << error;
    }

    // Game frames of 1/60 s; while a request is out, real time passes between them too.
    bool StepUntil(const std::function<bool()>& done, double gameSeconds)
    {
        for (double t = 0; t < gameSeconds; t += 1.0 / 60) {
            if (done())
                return true;
            world.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }
};

TEST_F(EndOfLevelOnline, AWonLevelIsReportedAndNextAndRestartSpendEnergyOnTheServer)
{
    ASSERT_TRUE(testnet::RegisterAndLogin([this](const std::function<bool()>& done) { return StepUntil(done, 600); }));
    const int level = UserInfo::CurLevel;
    const int energy = UserInfo::Strength;
    ASSERT_GT(energy, 1);

    std::string error;
    ASSERT_TRUE(playlevel::StartLevel(level, false, error)) << error;
    GameManager::Instance().OfflinePass = nullptr;  // the real report
    engine::GameObject& player = world.CreateObject("player");
    player.AddComponent<AutoPlayer>().BoardCovered = [] { return endoflevel::ScreenShowing(); };
    EndOfLevelPlayer& answers = player.AddComponent<EndOfLevelPlayer>();
    UIManager& ui = UIManager::Instance();
    ASSERT_TRUE(StepUntil([&] { return ui.GetShowingUI<SettlementUI_UIView>() != nullptr; }, 300));
    EXPECT_EQ(UserInfo::CurLevel, level + 1);  // the server took the pass
    EXPECT_EQ(ui.GetShowingUI<SettlementUI_UIView>()->SettlementType(), GameSettlementEnum::Win);

    // The built-in player answers the reward screens, then taps next level: one energy from the
    // server, the icon's flight, the next level.
    ASSERT_TRUE(StepUntil([&] { return ui.GetShowingUI<SettlementUI_UIView>() == nullptr; }, 600));
    EXPECT_EQ(answers.Tapped().back(), "SettlementUI_UIView/Main/NextLevel");
    EXPECT_EQ(UserInfo::Strength, energy - 1);
    EXPECT_EQ(GameManager::Instance().LevelId, level + 1);
    EXPECT_FALSE(GameManager::Instance().IsOver);
    EXPECT_FALSE(ui.IsShowing<WaitUI_UIView>());
    player.Destroy();

    // Level 2's first-time guide (the hint prop) is read and closed, as a player would. The wait
    // is as long as the others here: on a busy machine the guide took more than 3 s of frames.
    ASSERT_TRUE(StepUntil([] { return !guideplayer::CloseTap().empty(); }, 600));
    ASSERT_TRUE(endoflevel::TapPath(guideplayer::CloseTap()));
    world.StepSeconds(0.2);

    // Restart from the pause screen: one more energy, and the clock runs without a tap.
    ui.OpenUI<PauseUI_UIView>();
    EXPECT_TRUE(GameManager::Instance().IsPause);
    ASSERT_TRUE(endoflevel::TapPath("PauseUI_UIView/MainUI/RestartBtn"));
    ASSERT_TRUE(StepUntil([&] { return ui.GetShowingUI<PauseUI_UIView>() == nullptr; }, 600));
    EXPECT_EQ(UserInfo::Strength, energy - 2);
    EXPECT_FALSE(GameManager::Instance().IsPause);
    const float left = GameManager::Instance().GameTime;
    world.StepSeconds(0.5);
    EXPECT_LT(GameManager::Instance().GameTime, left);
}

}  // namespace
