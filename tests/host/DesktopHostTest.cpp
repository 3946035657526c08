/*
 * Checks the desktop host through the SdkActivity that the game looks up by class name. Requests
 * go in through Activity(), and the host answers with named messages to a callback object, where
 * Calls records them. Answers can take some frames, so the tests step the world before they read
 * the record. In the fixture's tests Make comes first, as it creates the world, the recorder and
 * the host. Analytics and notifications are read back from the test's data folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/World.h"
#include "host/DesktopHost.h"

using namespace host;
namespace fs = std::filesystem;

namespace {
// Records messages as name and text, in the order they arrive: "OnRewardedAdHidden(true)", or
// "OnUserRewarded()" when the text is empty. A message that is not in the list below leaves no
// trace here.
struct Calls : engine::Component {
    std::vector<std::string> got;
    void Awake() override
    {
        for (const char* m : {"OnInterstitialAdDisplay", "OnInterstitialAdHidden", "OnRewardedAdDisplay",
                              "OnRewardedAdComplete", "OnUserRewarded", "OnRewardedAdHidden", "OnRewardedAdLoadState",
                              "OnInterstitialAdLoadState", "OnBannerAdLoadState", "OnAppsFlyerReturnStatus",
                              "LoginSuccess1", "LoginSuccess2", "OnNativeAdLoaded"}) {
            std::string name = m;
            // The lambda keeps its own copy of the name, because it runs long after the loop has
            // ended.
            gameObject().AddMessageHandler(
                name, [this, name](const std::string& t) { got.push_back(name + "(" + t + ")"); }, this);
        }
    }
    bool Has(const std::string& s) const { return std::find(got.begin(), got.end(), s) != got.end(); }
};

struct HostFixture : ::testing::Test {
    // Process id and test name together give each test its own folder, also when several run at
    // once.
    fs::path dir = fs::temp_directory_path() / ("vossik-host-" + std::to_string(getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<engine::World> world;
    DesktopHost* hostPtr = nullptr;
    Calls* calls = nullptr;

    // The recorder is added before the host is installed, so no early message is missed. A test
    // that calls this twice resets world first, because make_unique would otherwise build the new
    // world while the old one still lives.
    void Make(DesktopHostOptions o)
    {
        fs::create_directories(dir);
        o.dataDir = dir.string();
        world = std::make_unique<engine::World>();
        calls = &world->CreateObject(CallbackObjectName).AddComponent<Calls>();
        hostPtr = &DesktopHost::Install(*world, o);
    }
    SdkActivity& Activity() { return *FindClass(HostActivityClassName).activity(); }
    void TearDown() override
    {
        // The world goes first, and the host with it, before the folder they use is deleted.
        world.reset();
        fs::remove_all(dir);
    }
};
}  // namespace

TEST_F(HostFixture, TheGameFindsTheActivityByClassNameAndLosesItWithTheHost)
{
    Make({});
    EXPECT_EQ(&Activity(), static_cast<SdkActivity*>(hostPtr));
    // From here on calls and hostPtr point to nothing and must not be used.
    world.reset();
    EXPECT_THROW(FindClass(HostActivityClassName), ClassNotFound);
}

TEST_F(HostFixture, RewardedVideoWatchedToTheEndReportsInTheNetworksOrder)
{
    DesktopHostOptions o;
    o.adsReadyAtOnce = true;
    Make(o);
    Activity().gameIsReady();
    world->Step();
    ASSERT_TRUE(Activity().isRewardedAdReady());
    Activity().showRewardedAd();
    EXPECT_FALSE(hostPtr->PressClose());  // the close button is not there yet
    // The extra 0.1 keeps the sum of the frame times from ending just short of the full length.
    world->StepSeconds(o.rewardedSeconds + 0.1);
    EXPECT_TRUE(hostPtr->Screen().finished);
    EXPECT_TRUE(hostPtr->PressClose());
    world->StepFrames(2);
    std::vector<std::string> order;
    // Load-state messages are left out, as they depend on loading and not on this showing. rfind
    // with position 0 tests for a prefix.
    for (auto& g : calls->got)
        if ((g.rfind("OnRewarded", 0) == 0 && g.find("LoadState") == std::string::npos) ||
            g.rfind("OnUser", 0) == 0)
            order.push_back(g);
    // The reward is reported before the advert is hidden, and the text "true" marks a video
    // watched to its end; closing early gives "false".
    EXPECT_EQ(order, (std::vector<std::string>{"OnRewardedAdDisplay()", "OnRewardedAdComplete()", "OnUserRewarded()",
                                               "OnRewardedAdHidden(true)"}));
}

TEST_F(HostFixture, RewardedVideoClosedEarlyGrantsNothing)
{
    DesktopHostOptions o;
    o.adsReadyAtOnce = true;
    Make(o);
    Activity().gameIsReady();
    Activity().showRewardedAd();
    // Late enough for the close button, but before the video has ended.
    world->StepSeconds(o.rewardedCloseAfter + 0.1);
    EXPECT_TRUE(hostPtr->PressClose());
    world->StepFrames(2);
    EXPECT_FALSE(calls->Has("OnUserRewarded()"));
    EXPECT_TRUE(calls->Has("OnRewardedAdHidden(false)"));
}

TEST_F(HostFixture, AdvertScreenTakesTheTouchesAndItsCloseButtonAnswersATap)
{
    DesktopHostOptions o;
    o.adsReadyAtOnce = true;
    Make(o);
    Activity().gameIsReady();
    Activity().showInterstitialAd();
    world->StepSeconds(o.interstitialCloseAfter + 0.1);
    engine::Rect r = hostPtr->CloseButtonRect();
    engine::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    world->input().Push({0, engine::TouchPhase::Began, c});
    world->input().Push({0, engine::TouchPhase::Ended, c});
    // A value the probe would not write itself, so the 0 below proves that its Update ran and
    // found no events.
    size_t seenByGame = 99;
    auto& probe = world->CreateObject("probe");
    struct Seen : engine::Component {
        size_t* n;
        void Update() override { *n = world().input().Events().size(); }
    };
    probe.AddComponent<Seen>().n = &seenByGame;
    world->Step();
    EXPECT_EQ(seenByGame, 0u);
    // The advert is gone within the step that took the tap; its messages are looked for one step
    // later.
    EXPECT_EQ(hostPtr->Screen().kind, AdKind::None);
    world->Step();
    EXPECT_TRUE(calls->Has("OnInterstitialAdDisplay()"));
    EXPECT_TRUE(calls->Has("OnInterstitialAdHidden()"));
}

TEST_F(HostFixture, ReadinessComesWithLoadTimeAndNoFillRetriesLater)
{
    DesktopHostOptions o;
    o.fillRate = 0.0;
    o.loadSeconds = 1.0;
    o.retrySeconds = 2.0;
    Make(o);
    Activity().gameIsReady();
    // Past the load time of 1.0 but before a retry, which could come at 1.0 + 2.0 = 3.0 at the
    // earliest.
    world->StepSeconds(1.5);
    EXPECT_FALSE(Activity().isRewardedAdReady());
    EXPECT_TRUE(calls->Has("OnRewardedAdLoadState(false)"));
    world.reset();
    o.fillRate = 1.0;
    Make(o);
    Activity().gameIsReady();
    // Half the load time, so not ready yet; one more second brings it to 1.5.
    world->StepSeconds(0.5);
    EXPECT_FALSE(Activity().isInterstitialAdReady());
    world->StepSeconds(1.0);
    EXPECT_TRUE(Activity().isInterstitialAdReady());
}

TEST_F(HostFixture, AnalyticsAreOneJsonLinePerEvent)
{
    Make({});
    Activity().logEvent("ad_video", R"({"placement":"_GetProp"})");
    Activity().logEvent("click_pause", "");
    // Read while the host is still running, so a line has to be in the file as soon as its event
    // is logged.
    std::ifstream in(dir / "analytics.jsonl");
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    auto ja = nlohmann::json::parse(a), jb = nlohmann::json::parse(b);
    EXPECT_EQ(ja["name"], "ad_video");
    // The payload is stored as a JSON object and not as a quoted text; an empty one becomes null.
    EXPECT_EQ(ja["payload"]["placement"], "_GetProp");
    EXPECT_TRUE(ja["time"].is_string());
    EXPECT_EQ(jb["name"], "click_pause");
    EXPECT_TRUE(jb["payload"].is_null());
}

TEST_F(HostFixture, NotificationsAreKeptReplacedByIdRemovedAndListed)
{
    Make({});
    EXPECT_EQ(Activity().addNotification(3, "Energy full", "Come back", 20, 0, 0, 0, 1, 86400), 3);
    Activity().addNotification(4, "Daily gift", "Open it", 9, 30, 0, 0, 1, 86400);
    // The same id again replaces the first entry, title and text both.
    Activity().addNotification(3, "Energy full!", "Come back now", 21, 0, 0, 0, 1, 86400);
    Activity().removeNotification(4);
    // The listing is made from the data folder and not from the host, so the changes must have
    // been written by now.
    std::string listing = DescribeNotifications(dir.string(), engine::Time::UtcNowMs());
    EXPECT_NE(listing.find("#3"), std::string::npos);
    EXPECT_NE(listing.find("Energy full!"), std::string::npos);
    EXPECT_EQ(listing.find("#4"), std::string::npos);
    // The dash matters: "Come back" alone would also match the new text, "Come back now".
    EXPECT_EQ(listing.find("Come back —"), std::string::npos);
}

TEST_F(HostFixture, SignInAnswersWithATokenInTwoParts)
{
    Make({});
    EXPECT_FALSE(Activity().isLogin());
    Activity().gameLogin();
    world->StepSeconds(1.0);
    EXPECT_TRUE(Activity().isLogin());
    std::string p1, p2;
    for (auto& g : calls->got) {
        // "LoginSuccess1(" has 14 characters, and the 15 also counts the closing bracket:
        // "LoginSuccess1(abc)" has 18, so 3 are taken and "abc" is left.
        if (g.rfind("LoginSuccess1(", 0) == 0)
            p1 = g.substr(14, g.size() - 15);
        if (g.rfind("LoginSuccess2(", 0) == 0)
            p2 = g.substr(14, g.size() - 15);
    }
    EXPECT_FALSE(p1.empty());
    EXPECT_FALSE(p2.empty());
    // The prefix is looked for in the joined text, since the place of the cut is not fixed here.
    EXPECT_EQ((p1 + p2).rfind("devtoken-", 0), 0u);
}

TEST(Locale, EnvironmentTextsBecomeLanguageUnderscoreCountry)
{
    // An encoding after the dot and a modifier after the @ are cut off, and a hyphen becomes an
    // underscore. "C" and "POSIX" name no language and give an empty text, as does input of
    // another shape, such as "x;rm".
    struct Case {
        const char* raw;
        const char* want;
    } cases[] = {{"en_US.UTF-8", "en_US"}, {"ru_RU.UTF-8@euro", "ru_RU"}, {"ja_JP", "ja_JP"}, {"C", ""},
                 {"POSIX", ""},          {"id-ID", "id_ID"},          {"", ""},           {"x;rm", ""}};
    for (auto& c : cases)
        EXPECT_EQ(NormaliseLocale(c.raw), c.want) << c.raw;
}
