/*
 * Checks when regaining focus brings up an interstitial advert. The fixture builds a world with a
 * store, a desktop host and one Init component; the tests step frames until start-up has run,
 * deliver focus events and then ask the advert controller or the host's screen. Focus that comes
 * before start-up, or is lost, must show nothing, and a playing rewarded video blocks the
 * interstitial.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "game/entry/Init.h"
#include "game/platform/AdController.h"
#include "game/platform/PlatformController.h"
#include "host/DesktopHost.h"

namespace fs = std::filesystem;

namespace {
struct InitFixture : ::testing::Test {
    // Process id and test name keep the folders of parallel runs apart.
    fs::path dir = fs::temp_directory_path() / ("vossik-init-" + std::to_string(getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    host::DesktopHost* desktop = nullptr;
    Init* init = nullptr;

    void SetUp() override
    {
        fs::create_directories(dir);
        store = std::make_unique<engine::KeyValueStore>((dir / "store.sqlite").string());
        world = std::make_unique<engine::World>();
        world->SetStore(store.get());
        // The controllers keep static state that outlives a world, so it is reset before Init is
        // created.
        AdController::ResetForNewRun();
        PlatformController::ResetForNewRun();
        host::DesktopHostOptions o;
        o.dataDir = dir.string();
        o.adsReadyAtOnce = true;
        desktop = &host::DesktopHost::Install(*world, o);
        init = &world->CreateObject("Init").AddComponent<Init>();
    }
    void TearDown() override
    {
        // The world holds a raw pointer to the store and must go first; the folder is removed
        // last, once the database in it is closed.
        world.reset();
        store.reset();
        fs::remove_all(dir);
    }
    bool InterstitialOnScreen() const { return desktop->Screen().kind == host::AdKind::Interstitial; }
};
}  // namespace

TEST_F(InitFixture, FocusBeforeStartUpOrLostShowsNoAdvert)
{
    EXPECT_FALSE(world->input().multiTouchEnabled);  // switched off when the object is made
    world->DeliverFocus(true);  // the sequence has not run yet
    world->Step();
    EXPECT_TRUE(init->Started());
    EXPECT_FALSE(InterstitialOnScreen());
    world->DeliverFocus(false);
    world->StepFrames(2);
    EXPECT_FALSE(InterstitialOnScreen());
}

TEST_F(InitFixture, RegainingFocusAfterStartUpAsksForTheFocusInterstitial)
{
    world->StepFrames(2);
    ASSERT_TRUE(init->Started());
    world->DeliverFocus(true);
    EXPECT_TRUE(AdController::IsInterstitialAdPlaying());
    EXPECT_TRUE(InterstitialOnScreen());
}

TEST_F(InitFixture, NoFocusInterstitialWhileARewardedVideoPlays)
{
    world->StepFrames(2);
    // The video has to be playing before focus arrives, otherwise the interstitial would be
    // allowed.
    AdController::ShowRewardedAd([] {}, "_GetProp");
    ASSERT_TRUE(AdController::IsRewardedAdPlaying());
    world->DeliverFocus(true);
    EXPECT_FALSE(AdController::IsInterstitialAdPlaying());
}
