// The desktop host: honours the host-activity contract on a desktop. Adverts are simulated
// networks (readiness that comes and goes, full-screen advert screens with a countdown and a
// late close button, a banner strip, native adverts), analytics are appended as JSON lines to a
// file in the data folder, notifications are kept in a schedule file there, the locale comes from
// --lang or the environment, vibration goes to the log and sign-in answers with a development
// token. Lives on a scene object of its own for the whole run; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "host/SdkActivity.h"

namespace engine {
class World;
}

namespace host {

struct DesktopHostOptions {
    std::string dataDir;          // analytics and notification files live here
    std::string lang;             // "ll_CC"; empty: from the environment
    std::string versionName = "0.0.0";
    double fillRate = 0.85;       // chance that a load ends with an advert
    double loadSeconds = 3.0;     // time a load takes
    double retrySeconds = 8.0;    // wait after a load that found no advert
    bool adsReadyAtOnce = false;  // test switch: every advert loaded, always filled, no waiting
    int attributionStatus = 1;    // reported once after start-up (the game's default user type)
    double interstitialSeconds = 5.0;
    double interstitialCloseAfter = 3.0;
    double rewardedSeconds = 15.0;
    double rewardedCloseAfter = 5.0;
};

enum class AdKind : int { None = 0, Interstitial = 1, Rewarded = 2 };

// One simulated advert network slot.
struct AdSlot {
    enum class State : int { Idle = 0, Loading = 1, Ready = 2, Waiting = 3 };
    State state = State::Idle;
    double timer = 0.0;
};

// What a full-screen advert screen shows now (for drawing and tests).
struct AdScreenState {
    AdKind kind = AdKind::None;
    double elapsed = 0.0;
    double duration = 0.0;
    double closeAfter = 0.0;
    bool finished = false;  // watched to the end
    bool CloseVisible() const { return kind != AdKind::None && (elapsed >= closeAfter || finished); }
    double SecondsLeft() const { return duration > elapsed ? duration - elapsed : 0.0; }
};

class DesktopHost final : public engine::Component, public SdkActivity {
public:
    // Creates the host's scene object and registers "sdk.SdkActivity" for it.
    static DesktopHost& Install(engine::World& world, DesktopHostOptions options);
    // The installed host, or nullptr.
    static DesktopHost* Current();

    explicit DesktopHost(DesktopHostOptions options);
    ~DesktopHost() override;

    void Update() override;
    void OnDestroy() override;

    // --- SdkActivity ---
    void gameIsReady() override;
    void setUserIdentifier(const std::string& userId) override;
    void showBannerAd() override;
    void hideBanerAd() override;
    bool isInterstitialAdReady() override;
    void showInterstitialAd() override;
    bool isRewardedAdReady() override;
    void showRewardedAd() override;
    void initNativeAd(const std::string& unit) override;
    bool isNativeAdReady() override;
    void showNativeAd(const std::string& layoutJson) override;
    bool isNativeAdPlaying() override;
    void hideNativeAd() override;
    void logEvent(const std::string& eventName, const std::string& jsonPayload) override;
    void startVibrator(const std::vector<int64_t>& pattern, int32_t repeat) override;
    std::string getLanguageAndCountry() override;
    std::string getVersionName() override;
    bool isLogin() override;
    void gameLogin() override;
    int32_t addNotification(int32_t id, const std::string& title, const std::string& content, int32_t hour,
                            int32_t minute, int32_t second, int32_t timeType, int32_t loop,
                            int64_t loopInterval) override;
    void removeNotification(int32_t id) override;

    // --- for drawing, automation and tests ---
    const AdScreenState& Screen() const { return screen; }
    bool BannerVisible() const { return bannerShown && banner.state == AdSlot::State::Ready; }
    bool NativeVisible() const { return nativeShown; }
    engine::Rect NativeRect() const { return nativeRect; }
    // The close button of the advert screen, in window pixels.
    engine::Rect CloseButtonRect() const;
    // Taps the close button when it is visible; false otherwise.
    bool PressClose();
    const std::string& UserIdentifier() const { return userId; }
    const DesktopHostOptions& Options() const { return options; }
    std::string AnalyticsPath() const;
    std::string NotificationsPath() const;

private:
    void Send(const std::string& method, const std::string& text);
    void StepSlot(AdSlot& slot, const char* loadStateCallback, double dt);
    void StartLoad(AdSlot& slot);
    void StartScreen(AdKind kind);
    void CloseScreen();
    void SwallowTouches();

    DesktopHostOptions options;
    AdSlot interstitial;
    AdSlot rewarded;
    AdSlot banner;
    AdSlot native;
    AdScreenState screen;
    bool bannerShown = false;
    bool nativeShown = false;
    engine::Rect nativeRect;
    bool ready = false;
    double attributionIn = -1.0;
    double loginIn = -1.0;
    bool loggedIn = false;
    std::string userId;
    std::string devToken;
    int inputHook = 0;
    bool pressOnClose = false;
};

// Lists the notifications scheduled in the data folder and when each fires next (local time),
// one line each; nowUtcMs is the moment to count from.
std::string DescribeNotifications(const std::string& dataDir, int64_t nowUtcMs);

// "ll_CC" from the environment (LC_ALL, LC_MESSAGES, LANG), "en_US" when none says.
std::string LocaleFromEnvironment();
// "en_US.UTF-8@euro" → "en_US"; "" for C/POSIX or malformed text.
std::string NormaliseLocale(const std::string& raw);

}  // namespace host
