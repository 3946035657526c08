/*
 * Passes advert requests to the host and turns the host's reports into callbacks, events and
 * analytics. An interstitial or rewarded request checks readiness, stores its callback and
 * placement in static state, then goes out through CrossAndroid. The display report later reads
 * that placement, and the hidden or reward report runs the callback. Interstitials and rewarded
 * videos have one slot each, so a newer accepted request replaces the older callback.
 */
#include "game/platform/AdController.h"

#include "game/core/ModelViews.h"
#include "game/infra/Dbg.h"
#include "game/localisation/LanguageData.h"
#include "game/platform/AnalysisController.h"
#include "game/platform/CrossAndroid.h"

using CrossPlatform::CrossAndroid;

// Ids start at 1 and keep counting through Clear, so an old id can't remove a later listener.
int AdEvent::Add(std::function<void()> listener)
{
    int id = nextId++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

void AdEvent::Remove(int id)
{
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}

void AdEvent::Raise()
{
    // Listeners added during the round wait for the next Raise; one removed during it is still
    // called this time.
    auto snapshot = listeners;  // a listener may remove itself
    for (auto& [id, fn] : snapshot)
        if (fn)
            fn();
}

void AdController::ShowInterstitialAd(const std::string& placement) { ShowInterstitialAd(nullptr, placement); }

void AdController::ShowInterstitialAd(std::function<void()> closedCallback, const std::string& placement)
{
    Dbg::Log("ShowInterstitialAd:" + placement);
    // With nothing ready the request ends here: closedCallback is neither kept nor called.
    if (!IsInterstitialAdReady())
        return;
    // Set before the host call, so a display or hidden report finds its placement and callback
    // even if it comes during that call.
    interstitialPlaying = true;
    interstitialClosedCallback = std::move(closedCallback);
    interstitialPlacement = placement;
    CrossAndroid::Instance().ShowInterstitialAd();
}

void AdController::ShowRewardedAd(std::function<void()> rewardCallback, const std::string& placement)
{
    Dbg::Log("ShowRewardedAd:" + placement);
    if (!IsRewardedAdReady()) {
        // Unlike an interstitial, a refused video is answered with a tip to the player.
        ModelViews::Get().ShowTip(LanguageData::GetLocalization("视频正在加载中"));
        return;
    }
    rewardedPlaying = true;
    rewardedCallback = std::move(rewardCallback);
    rewardedPlacement = placement;
    CrossAndroid::Instance().ShowRewardedAd();
}

void AdController::ShowBannerAd() { CrossAndroid::Instance().ShowBannerAd(); }
void AdController::HideBannerAd() { CrossAndroid::Instance().HideBannerAd(); }
void AdController::InitNativeAd(const std::string& unit) { CrossAndroid::Instance().InitNativeAd(unit); }

void AdController::ShowNativeAd(const NativeAdDisplayConfig& config)
{
    std::string json = config.ToJson();
    Dbg::LogError("AdController:ShowNativeAd jsonStr is :" + json);
    CrossAndroid::Instance().ShowNativeAd(json);
}

void AdController::HideNativeAd() { CrossAndroid::Instance().HideNativeAd(); }
void AdController::SetUserIdentifier(const std::string& userId) { CrossAndroid::Instance().SetUserIdentifier(userId); }

bool AdController::IsInterstitialAdReady() { return CrossAndroid::Instance().IsInterstitialAdReady(); }
bool AdController::IsRewardedAdReady() { return CrossAndroid::Instance().IsRewardedAdReady(); }
bool AdController::IsNativeAdReady() { return CrossAndroid::Instance().IsNativeAdReady(); }
bool AdController::IsNativeAdPlaying() { return CrossAndroid::Instance().IsNativeAdPlaying(); }

void AdController::OnBannerAdLoadState(bool loaded)
{
    // Reports of true, false, true raise the event once, as bannerLoaded stays set until
    // ResetForNewRun.
    if (loaded && !bannerLoaded) {
        bannerLoaded = true;
        OnBannerFirstLoaded.Raise();
    }
}

void AdController::OnInterstitialAdLoadState(bool) {}

void AdController::OnRewardedAdLoadState(bool loaded)
{
    if (loaded)
        OnRewardAdStateChanged.Raise();
}

void AdController::OnInterstitialAdDisplay()
{
    AnalysisController::TraceEvent("ad_inter", wire::Fields{{"placement", interstitialPlacement}});
}

void AdController::OnInterstitialAdHidden()
{
    // Cleared first, so the closed callback and the server report already see no interstitial
    // playing.
    interstitialPlaying = false;
    if (interstitialClosedCallback)
        interstitialClosedCallback();
    if (interstitialReport)
        interstitialReport();
}

void AdController::OnRewardedAdDisplay()
{
    AnalysisController::TraceEvent("ad_video", wire::Fields{{"placement", rewardedPlacement}});
}

void AdController::OnUserRewarded()
{
    // Not cleared after use: a reward reported twice pays twice.
    if (rewardedCallback)
        rewardedCallback();
}

void AdController::OnRewardedAdComplete() {}

void AdController::OnRewardedAdHidden(bool)
{
    rewardedPlaying = false;
    // Raised on hiding as well as on loading, so listeners can ask for readiness again.
    OnRewardAdStateChanged.Raise();
}

void AdController::OnNativeAdLoaded() { OnNativeAdLoadedEvent.Raise(); }

// interstitialReport stays installed; callbacks and listeners are dropped without being called.
void AdController::ResetForNewRun()
{
    bannerLoaded = interstitialPlaying = rewardedPlaying = false;
    interstitialPlacement.clear();
    rewardedPlacement.clear();
    interstitialClosedCallback = nullptr;
    rewardedCallback = nullptr;
    OnBannerFirstLoaded.Clear();
    OnRewardAdStateChanged.Clear();
    OnNativeAdLoadedEvent.Clear();
}
