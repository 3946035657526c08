// The host-activity contract: the methods the game may call on the host ("sdk.SdkActivity")
// and the callbacks the host sends back, as named text messages, to the scene object
// "CrossAndroidObject". On a phone this is a Java activity reached through JNI; on a desktop it
// is the desktop host. The game finds it only through FindClass, so the bridge code is the same.
// Calls are made on the main thread and return synchronously.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

class SdkActivity {
public:
    virtual ~SdkActivity() = default;

    virtual void gameIsReady() = 0;
    virtual void setUserIdentifier(const std::string& userId) = 0;
    virtual void showBannerAd() = 0;
    virtual void hideBanerAd() = 0;  // the host spells it so
    virtual bool isInterstitialAdReady() = 0;
    virtual void showInterstitialAd() = 0;
    virtual bool isRewardedAdReady() = 0;
    virtual void showRewardedAd() = 0;
    virtual void initNativeAd(const std::string& unit) = 0;
    virtual bool isNativeAdReady() = 0;
    virtual void showNativeAd(const std::string& layoutJson) = 0;
    virtual bool isNativeAdPlaying() = 0;
    virtual void hideNativeAd() = 0;
    virtual void logEvent(const std::string& eventName, const std::string& jsonPayload) = 0;
    virtual void startVibrator(const std::vector<int64_t>& pattern, int32_t repeat) = 0;
    virtual std::string getLanguageAndCountry() = 0;
    virtual std::string getVersionName() = 0;
    virtual bool isLogin() = 0;
    virtual void gameLogin() = 0;
    virtual int32_t addNotification(int32_t id, const std::string& title, const std::string& content, int32_t hour,
                                    int32_t minute, int32_t second, int32_t timeType, int32_t loop,
                                    int64_t loopInterval) = 0;
    virtual void removeNotification(int32_t id) = 0;
};

// The name under which the host registers its activity class.
inline constexpr const char* HostActivityClassName = "sdk.SdkActivity";
// The scene object the host's callbacks are addressed to.
inline constexpr const char* CallbackObjectName = "CrossAndroidObject";

// A class as the host exposes it: reading its static field "activity" yields the instance
// (nullptr while the host has none).
struct ActivityClass {
    std::function<SdkActivity*()> activity;
};

// Raised by FindClass when no class of that name is registered, as a class lookup on the
// phone raises when the name is wrong.
class ClassNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Registers (or, with an empty class, removes) the class under its fully qualified name.
void RegisterClass(const std::string& qualifiedName, ActivityClass cls);
void UnregisterClass(const std::string& qualifiedName);
// Throws ClassNotFound when there is none.
const ActivityClass& FindClass(const std::string& qualifiedName);

}  // namespace host
