// The one place the game talks to the host activity: named calls on "sdk.SdkActivity" and the
// host's named callbacks, received as messages by the scene object "CrossAndroidObject".
// Guarded calls do nothing (false / 0) while no activity was found. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace host {
class SdkActivity;
}

namespace CrossPlatform {

class CrossAndroid : public engine::Component {
public:
    static constexpr const char* hostActivityName = "sdk.SdkActivity";

    // Creates "CrossAndroidObject" with this component on first use and looks the host up.
    static CrossAndroid& Instance();
    static bool inited;

    std::string idToken;

    void Awake() override;
    void OnDestroy() override;

    // --- calls to the host ---
    void SendMobileGameIsReady();
    void SetUserIdentifier(const std::string& userId);
    void ShowBannerAd();
    void HideBannerAd();
    bool IsInterstitialAdReady();
    void ShowInterstitialAd();
    bool IsRewardedAdReady();
    void ShowRewardedAd();
    void InitNativeAd(const std::string& unit);
    bool IsNativeAdReady();
    void ShowNativeAd(const std::string& layoutJson);
    bool IsNativeAdPlaying();
    void HideNativeAd();
    void LogEvent(const std::string& eventName, const std::string& jsonPayload);
    void StartVibrator(const std::vector<int64_t>& pattern, int32_t repeat);
    std::string GetLanguageAndCountry();
    std::string GetVersionName();
    bool IsLogin();
    void GameLogin();
    // The notification helper of the local-notification service.
    int32_t AddNotification(int32_t id, const std::string& title, const std::string& content, int32_t hour,
                            int32_t minute, int32_t second, int32_t timeType, int32_t loop, int64_t loopInterval);
    void RemoveNotification(int32_t id);

    // --- callbacks from the host (also reachable as messages) ---
    void OnAppsFlyerReturnStatus(const std::string& text);
    void OnBannerAdLoadState(const std::string& text);
    void OnInterstitialAdLoadState(const std::string& text);
    void OnRewardedAdLoadState(const std::string& text);
    void OnInterstitialAdDisplay(const std::string& text);
    void OnInterstitialAdHidden(const std::string& text);
    void OnRewardedAdDisplay(const std::string& text);
    void OnRewardedAdComplete(const std::string& text);
    void OnRewardedAdHidden(const std::string& text);
    void OnUserRewarded(const std::string& text);
    void OnNativeAdLoaded(const std::string& text);
    void LoginSuccess1(const std::string& text);
    void LoginSuccess2(const std::string& text);
    void LoginFail(const std::string& text);

    // The host's boolean and integer callback texts; nullopt-like false return when unreadable.
    static bool ParseBool(const std::string& text, bool& out);
    static bool ParseInt(const std::string& text, int32_t& out);

private:
    void Init();
    host::SdkActivity* Activity() const;  // nullptr without a host (or when it went away)
    static inline engine::Handle<CrossAndroid> instance;
    static inline std::string activityClass;  // kept to re-read the static field
};

}  // namespace CrossPlatform
