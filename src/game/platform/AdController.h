// Adverts through the host: interstitials, rewarded videos, the banner and native adverts.
// Every request names a placement, which travels to analytics. The prize of a rewarded video is
// granted only when the host reports the reward. Static; main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/platform/NativeAdDisplayConfig.h"

// An argument-less event whose listeners can be removed by the id Add returned.
class AdEvent {
public:
    int Add(std::function<void()> listener);
    void Remove(int id);
    void Raise();
    size_t Count() const { return listeners.size(); }
    void Clear() { listeners.clear(); }

private:
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextId = 1;
};

class AdController {
public:
    static void ShowInterstitialAd(const std::string& placement);
    static void ShowInterstitialAd(std::function<void()> closedCallback, const std::string& placement);
    static void ShowRewardedAd(std::function<void()> rewardCallback, const std::string& placement);
    static void ShowBannerAd();
    static void HideBannerAd();
    static void InitNativeAd(const std::string& unit);
    static void ShowNativeAd(const NativeAdDisplayConfig& config);
    static void HideNativeAd();
    static void SetUserIdentifier(const std::string& userId);

    static bool IsInterstitialAdReady();
    static bool IsRewardedAdReady();
    static bool IsNativeAdReady();
    static bool IsNativeAdPlaying();
    static bool IsBannerAdReady() { return bannerLoaded; }
    static bool IsInterstitialAdPlaying() { return interstitialPlaying; }
    static bool IsRewardedAdPlaying() { return rewardedPlaying; }

    // Host reports (through the bridge).
    static void OnBannerAdLoadState(bool loaded);
    static void OnInterstitialAdLoadState(bool loaded);
    static void OnRewardedAdLoadState(bool loaded);
    static void OnInterstitialAdDisplay();
    static void OnInterstitialAdHidden();
    static void OnRewardedAdDisplay();
    static void OnUserRewarded();
    static void OnRewardedAdComplete();
    static void OnRewardedAdHidden(bool watched);
    static void OnNativeAdLoaded();

    static inline AdEvent OnBannerFirstLoaded;
    static inline AdEvent OnRewardAdStateChanged;
    static inline AdEvent OnNativeAdLoadedEvent;

    // Who tells the server an interstitial was watched to its end (after its closed callback).
    // The server client installs itself (game/net/NetManager.cpp); nullptr: nobody.
    using InterstitialReport = void (*)();
    static void SetInterstitialReport(InterstitialReport report) { interstitialReport = report; }

    // Back to the start-of-run state (a fresh world in tests).
    static void ResetForNewRun();

private:
    static inline InterstitialReport interstitialReport = nullptr;
    static inline bool bannerLoaded = false;
    static inline bool interstitialPlaying = false;
    static inline bool rewardedPlaying = false;
    static inline std::string interstitialPlacement;
    static inline std::string rewardedPlacement;
    static inline std::function<void()> interstitialClosedCallback;
    static inline std::function<void()> rewardedCallback;
};
