/*
 * Checks the platform layer from both ends: the controllers that game code calls, and the bridge
 * callbacks a host uses to report back. Start builds a store, a world and, if asked, a desktop
 * host whose adverts are ready at once; the tests then step the world so that host replies can
 * arrive. The controllers, the bridge and the log listener are process-wide, so Start resets
 * controller state before a run and TearDown unhooks the listener. Results are read from callback
 * counters, captured log lines, the store and the host's analytics file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/platform/CrossAndroid.h"
#include "game/platform/LocalNotification.h"
#include "game/platform/PlatformController.h"
#include "host/DesktopHost.h"

namespace fs = std::filesystem;
using CrossPlatform::CrossAndroid;

namespace {
// Where Capture puts its lines. The listener is registered with a null context, so the current
// fixture's log is reached through this pointer, which is set only between Start and TearDown.
std::vector<std::string>* capturedLog = nullptr;
void Capture(engine::Severity, const std::string& line, void*)
{
    if (capturedLog)
        capturedLog->push_back(line);
}

// A fresh run: world, store, and (unless withHost is false) the desktop host with adverts
// ready at once.
struct PlatformFixture : ::testing::Test {
    // Process id and test name together keep runs in parallel processes from sharing a store file.
    fs::path dir = fs::temp_directory_path() / ("vossik-platform-" + std::to_string(getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    // Stays null in tests that start without a host.
    host::DesktopHost* desktop = nullptr;
    std::vector<std::string> log;

    void Start(bool withHost, std::string lang = "en_US")
    {
        fs::create_directories(dir);
        store = std::make_unique<engine::KeyValueStore>((dir / "store.sqlite").string());
        world = std::make_unique<engine::World>();
        world->SetStore(store.get());
        AdController::ResetForNewRun();
        PlatformController::ResetForNewRun();
        // These are statics, so values left by an earlier test are put back to a known state.
        AnalysisController::UserType = 1;
        AnalysisController::Received = false;
        if (withHost) {
            host::DesktopHostOptions o;
            o.dataDir = dir.string();
            o.lang = lang;
            o.adsReadyAtOnce = true;
            desktop = &host::DesktopHost::Install(*world, o);
        }
        // Hooked up last, so on the first Start the lines logged while the host is installed are
        // not captured. A second Start in the same test finds the listener still in place and does
        // record them.
        capturedLog = &log;
        engine::Log::SetListener(Capture, nullptr);
    }
    bool Logged(const std::string& part) const
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }
    void TearDown() override
    {
        // Unhook the listener first, so that nothing logged while the world is torn down is
        // captured. The world then goes before the store, because it holds a plain pointer to it.
        engine::Log::SetListener(nullptr, nullptr);
        capturedLog = nullptr;
        world.reset();
        store.reset();
        fs::remove_all(dir);
    }
};
}  // namespace

TEST_F(PlatformFixture, WithoutAHostEveryReadinessIsFalseAndNotificationsReturnZero)
{
    Start(false);
    PlatformController::Init();
    EXPECT_FALSE(CrossAndroid::inited);
    EXPECT_TRUE(Logged("sdk.SdkActivity"));
    EXPECT_FALSE(AdController::IsInterstitialAdReady());
    EXPECT_FALSE(AdController::IsRewardedAdReady());
    EXPECT_FALSE(AdController::IsNativeAdReady());
    EXPECT_FALSE(AdController::IsNativeAdPlaying());
    // The bridge itself answers 0 without a host, while LocalNotification below returns the id it
    // was given.
    EXPECT_EQ(CrossAndroid::Instance().AddNotification(7, "t", "c", 9, 0, 0, 0, 1, 86400), 0);
    EXPECT_EQ(LocalNotification::AddNotification(7, "t", "c", 9, 0, 0, 0, 1, 86400), 7);
    bool paid = false;
    // With no host the request neither starts a video nor pays, and the frames that follow show
    // that no late payment arrives.
    AdController::ShowRewardedAd([&] { paid = true; }, "_GetProp");
    EXPECT_FALSE(AdController::IsRewardedAdPlaying());
    world->StepFrames(3);
    EXPECT_FALSE(paid);
}

TEST_F(PlatformFixture, TheNotificationServicePassesAllNineValuesInOrderAndReturnsTheId)
{
    Start(false);
    // Stands in for the platform's notification helper and joins the arguments into one string.
    // The values differ from one another, so two swapped arguments would show up. It returns 0,
    // which proves that the 3 expected below comes from the service.
    struct Recorder final : INotificationHelper {
        std::string added;
        int32_t removed = 0;
        int32_t AddNotification(int32_t id, const std::string& title, const std::string& content, int32_t hour,
                                int32_t minute, int32_t second, int32_t timeType, int32_t loop,
                                int64_t loopInterval) override
        {
            added = std::to_string(id) + "|" + title + "|" + content + "|" + std::to_string(hour) + "|" +
                    std::to_string(minute) + "|" + std::to_string(second) + "|" + std::to_string(timeType) + "|" +
                    std::to_string(loop) + "|" + std::to_string(loopInterval);
            return 0;
        }
        void RemoveNotification(int32_t id) override { removed = id; }
    } recorder;
    LocalNotification::SetNotificationHelper(&recorder);
    EXPECT_EQ(LocalNotification::AddNotification(3, "Title", "Body", 20, 30, 5, 1, 2, 86400000LL * 3), 3);
    EXPECT_EQ(recorder.added, "3|Title|Body|20|30|5|1|2|259200000");
    LocalNotification::RemoveNotification(3);
    EXPECT_EQ(recorder.removed, 3);
    // The service keeps the pointer beyond this test, and recorder is a local, so it has to be
    // cleared here.
    LocalNotification::SetNotificationHelper(nullptr);
}

TEST_F(PlatformFixture, SecondRewardedRequestBeforeTheCloseReplacesThePrizeAndADoubleReportPaysTwice)
{
    Start(true);
    PlatformController::Init();
    world->Step();
    int first = 0, second = 0;
    AdController::ShowRewardedAd([&] { ++first; }, "_GetProp");
    ASSERT_TRUE(AdController::IsRewardedAdPlaying());
    world->StepFrames(3);  // the network has the next video loaded while this one plays
    AdController::ShowRewardedAd([&] { ++second; }, "_GetBox");
    // Runs just past the full length, so that the close counts as a watched video.
    world->StepSeconds(desktop->Options().rewardedSeconds + 0.2);
    ASSERT_TRUE(desktop->PressClose());
    world->StepFrames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The prize callback stays in place after it has paid, which is why this direct report raises
    // second from 1 to 2.
    AdController::OnUserRewarded();  // a reward reported again pays again
    EXPECT_EQ(second, 2);
}

TEST_F(PlatformFixture, BannerLoadReportsCountOnlyTheFirstTrue)
{
    Start(false);
    int raised = 0;
    AdController::OnBannerFirstLoaded.Add([&] { ++raised; });
    // A false report neither makes the banner ready nor uses up the first-load event, which the
    // first true report still raises.
    AdController::OnBannerAdLoadState(false);
    EXPECT_FALSE(AdController::IsBannerAdReady());
    AdController::OnBannerAdLoadState(true);
    AdController::OnBannerAdLoadState(true);
    EXPECT_TRUE(AdController::IsBannerAdReady());
    EXPECT_EQ(raised, 1);
}

TEST_F(PlatformFixture, LanguageAndCountryComeFromTheHostText)
{
    struct Case {
        const char* text;
        const char* language;
        // The text is split at underscores and put in upper case; a third part is dropped, so
        // zh_CN_#Hans gives ZH and CN. Without an underscore the country is empty, and the joined
        // form is "JA_".
        const char* country;
    } cases[] = {{"en_US", "EN", "US"}, {"zh_CN_#Hans", "ZH", "CN"}, {"ru_RU", "RU", "RU"}, {"ja", "JA", ""}};
    for (auto& c : cases) {
        // Each case is a new run on an empty store. The world goes first because it points at the
        // store, and the store is closed before its directory is removed.
        world.reset();
        store.reset();
        fs::remove_all(dir);
        Start(true, c.text);
        EXPECT_EQ(PlatformController::Language(), c.language) << c.text;
        EXPECT_EQ(PlatformController::Country(), c.country) << c.text;
        // The device language the texts follow is the host's too.
        EXPECT_EQ(PlatformLanguage::LanguageAndCountry(), std::string(c.language) + "_" + c.country) << c.text;
    }
    // The log gathers lines across the cases; this one holds the host's text before it is split or
    // upper-cased.
    EXPECT_TRUE(Logged("vossik LanguageAndCountry : ja"));
}

TEST_F(PlatformFixture, VibrationFollowsTheStoredSwitch)
{
    Start(true);
    // The store is still empty here, so a missing IsVibrator counts as on.
    PlatformController::Vibrator(0, 80, -1);
    EXPECT_TRUE(Logged("vibrate pattern [0, 80]"));
    // Without this the vibration above would satisfy the search and break the EXPECT_FALSE below.
    log.clear();
    store->SetInt("IsVibrator", 0);
    PlatformController::Vibrator(0, 80, -1);
    // Off is not just 0: a stored 2 silences the vibration as well.
    store->SetInt("IsVibrator", 2);
    PlatformController::Vibrator(0, 80, -1);
    EXPECT_FALSE(Logged("vibrate"));
    PlatformController::SetIsVibrator(true);
    EXPECT_EQ(store->GetInt("IsVibrator"), 1);
}

TEST_F(PlatformFixture, SignInRunsTheSuccessCallbackOnceAfterBothTokenParts)
{
    Start(true);
    PlatformController::Init();
    int ok = 0, failed = 0;
    PlatformController::GameLogin([&] { ++ok; }, [&] { ++failed; });
    world->StepSeconds(1.0);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(failed, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(CrossAndroid::Instance().idToken.rfind("devtoken-", 0), 0u);
    EXPECT_TRUE(Logged("GoogleLoginManager: LoginSuccess"));
    EXPECT_FALSE(Logged(CrossAndroid::Instance().idToken));  // the token itself is never logged
}

TEST_F(PlatformFixture, LoginSuccessTwoAloneYieldsJustTheSecondPart)
{
    Start(false);
    // Without a first part, the second becomes the whole token. The comparison is exact, so a
    // remainder of another sign-in would fail it.
    CrossAndroid::Instance().LoginSuccess2("tail");
    EXPECT_EQ(CrossAndroid::Instance().idToken, "tail");
}

TEST_F(PlatformFixture, UnreadableCallbackTextsChangeNothing)
{
    Start(false);
    auto& bridge = CrossAndroid::Instance();
    // Callback arguments come as text. "yes" is not read as a boolean, while "TRUE" further down
    // is, whatever its case.
    bridge.OnBannerAdLoadState("yes");
    EXPECT_FALSE(AdController::IsBannerAdReady());
    bridge.OnAppsFlyerReturnStatus("two");
    EXPECT_FALSE(AnalysisController::Received);
    // Start set UserType to 1, so reading 2 shows that this text was taken, unlike "two" before
    // it.
    bridge.OnAppsFlyerReturnStatus("2");
    EXPECT_EQ(AnalysisController::UserType, 2);
    bridge.OnBannerAdLoadState("TRUE");
    EXPECT_TRUE(AdController::IsBannerAdReady());
}

TEST_F(PlatformFixture, WatchedAndEarlyClosedVideosPayAndTraceAsTheHostReports)
{
    Start(true);
    PlatformController::Init();
    world->Step();
    int prize = 0;
    AdController::ShowRewardedAd([&] { ++prize; }, "_GetStrength");
    // Past the full length: this close earns the prize.
    world->StepSeconds(desktop->Options().rewardedSeconds + 0.2);
    ASSERT_TRUE(desktop->PressClose());
    world->StepFrames(3);
    EXPECT_EQ(prize, 1);
    EXPECT_FALSE(AdController::IsRewardedAdPlaying());

    world->StepSeconds(0.5);  // the next video loads at once in this host mode
    // Adding 10 keeps the two prizes apart: a wrongly paid second video would give 11, not 1.
    AdController::ShowRewardedAd([&] { prize += 10; }, "_GetProp");
    // Long enough for the close button to work, but short of the reward.
    world->StepSeconds(desktop->Options().rewardedCloseAfter + 0.2);
    ASSERT_TRUE(desktop->PressClose());
    world->StepFrames(3);
    EXPECT_EQ(prize, 1);  // closed early: nothing

    std::ifstream in(desktop->AnalyticsPath());
    std::vector<std::string> placements;
    // The file holds one JSON object per line and other events too, so the name is checked first.
    // Both placements are expected in order, which means a video closed early is still traced.
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["name"] == "ad_video")
            placements.push_back(j["payload"]["placement"]);
    }
    EXPECT_EQ(placements, (std::vector<std::string>{"_GetStrength", "_GetProp"}));
}
