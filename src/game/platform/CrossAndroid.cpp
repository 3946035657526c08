/*
 * Carries calls from the game to the host activity and the host's messages back. Instance creates
 * the scene object on demand, Awake registers a handler for each message name, and Init looks the
 * activity up and sets the static inited and activityClass. Outgoing calls fetch the activity
 * afresh through Activity and fall back to doing nothing or an empty answer. Incoming texts are
 * parsed here, then handed to AdController, AnalysisController or PlatformController; unreadable
 * ones are logged and dropped.
 */
#include "game/platform/CrossAndroid.h"

#include <algorithm>
#include <charconv>

#include "engine/World.h"
#include "game/infra/Dbg.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/platform/AdController.h"
#include "game/platform/AnalysisController.h"
#include "game/platform/PlatformController.h"
#include "host/SdkActivity.h"

namespace CrossPlatform {

// False until Init finds a live activity, and false again once the current component is destroyed.
bool CrossAndroid::inited = false;

namespace {
// While the activity is there, the device language is the platform facade's.
std::optional<std::string> HostLanguage()
{
    if (!CrossAndroid::inited)
        return std::nullopt;
    // Language "en" and country "US" give "en_US".
    return PlatformController::Language() + "_" + PlatformController::Country();
}
// The comma expression installs the hook during static initialization and yields true; the
// constant exists only to make that happen.
[[maybe_unused]] const bool hostLanguageInstalled = (PlatformLanguage::SetHostLanguage(&HostLanguage), true);
}  // namespace

CrossAndroid& CrossAndroid::Instance()
{
    // The usual path: while the component lives, the handle answers it and nothing is created.
    if (CrossAndroid* c = instance.Get())
        return *c;
    auto& obj = engine::World::Current().CreateObject("CrossAndroidObject");
    obj.survivesSceneChange = true;
    auto& c = obj.AddComponent<CrossAndroid>();
    // Stored before Init runs, so a nested Instance() call from there would find this component
    // and not create a second one.
    instance = engine::Handle<CrossAndroid>(&c);
    c.Init();
    return c;
}

void CrossAndroid::Awake()
{
    using Fn = void (CrossAndroid::*)(const std::string&);
    // The names must match the messages the host sends, letter for letter; each is paired with the
    // member that handles it.
    const std::pair<const char*, Fn> callbacks[] = {
        {"OnAppsFlyerReturnStatus", &CrossAndroid::OnAppsFlyerReturnStatus},
        {"OnBannerAdLoadState", &CrossAndroid::OnBannerAdLoadState},
        {"OnInterstitialAdLoadState", &CrossAndroid::OnInterstitialAdLoadState},
        {"OnRewardedAdLoadState", &CrossAndroid::OnRewardedAdLoadState},
        {"OnInterstitialAdDisplay", &CrossAndroid::OnInterstitialAdDisplay},
        {"OnInterstitialAdHidden", &CrossAndroid::OnInterstitialAdHidden},
        {"OnRewardedAdDisplay", &CrossAndroid::OnRewardedAdDisplay},
        {"OnRewardedAdComplete", &CrossAndroid::OnRewardedAdComplete},
        {"OnRewardedAdHidden", &CrossAndroid::OnRewardedAdHidden},
        {"OnUserRewarded", &CrossAndroid::OnUserRewarded},
        {"OnNativeAdLoaded", &CrossAndroid::OnNativeAdLoaded},
        {"LoginSuccess1", &CrossAndroid::LoginSuccess1},
        {"LoginSuccess2", &CrossAndroid::LoginSuccess2},
        {"LoginFail", &CrossAndroid::LoginFail},
    };
    // The lambda copies the member pointer, because the table is local and gone once Awake
    // returns. It also holds this, so it must not run after the component is destroyed.
    for (auto& [name, fn] : callbacks)
        gameObject().AddMessageHandler(name, [this, fn = fn](const std::string& t) { (this->*fn)(t); }, this);
}

void CrossAndroid::OnDestroy()
{
    // Only the component the handle names may clear the shared state; another one going away
    // leaves it alone.
    if (instance.Get() == this) {
        inited = false;
        activityClass.clear();
    }
}

void CrossAndroid::Init()
{
    // Starts from false, so a missing class, getter or activity leaves the guarded calls switched
    // off.
    inited = false;
    try {
        const host::ActivityClass& cls = host::FindClass(hostActivityName);
        if (cls.activity && cls.activity()) {
            inited = true;
            activityClass = hostActivityName;
        }
    } catch (const host::ClassNotFound& e) {
        // Logged and not rethrown: the game carries on without a host.
        Dbg::LogError(std::string("CrossAndroid: the host activity name is wrong: ") + hostActivityName + " (" +
                      e.what() + ")");
    }
}

// Asks the class for its activity on every call, since the activity can go away or be replaced.
// Callers must check for nullptr and should not keep the pointer. An empty activityClass means
// that no lookup has succeeded yet.
host::SdkActivity* CrossAndroid::Activity() const
{
    if (activityClass.empty())
        return nullptr;
    try {
        const host::ActivityClass& cls = host::FindClass(activityClass);
        return cls.activity ? cls.activity() : nullptr;
    } catch (const host::ClassNotFound&) {
        return nullptr;
    }
}

// --- calls ----------------------------------------------------------------------------------
// Guarded calls check `inited`; the unguarded ones need the activity and, on a desktop without
// one, do nothing and answer empty values.

#define VOSSIK_GUARDED(expr, fallback)                 \
    do {                                               \
        if (!inited)                                   \
            return fallback;                           \
        host::SdkActivity* a = Activity();             \
        if (!a)                                        \
            return fallback;                           \
        return expr;                                   \
    } while (false)

// The expression uses a, the local pointer the macro declares. Void methods pass an empty
// fallback, which leaves a plain return; returning the host's void call is legal C++ too.
void CrossAndroid::SendMobileGameIsReady() { VOSSIK_GUARDED(a->gameIsReady(), ); }
void CrossAndroid::SetUserIdentifier(const std::string& userId) { VOSSIK_GUARDED(a->setUserIdentifier(userId), ); }
void CrossAndroid::ShowBannerAd() { VOSSIK_GUARDED(a->showBannerAd(), ); }
// hideBanerAd is the host method's own spelling and has to stay as it is.
void CrossAndroid::HideBannerAd() { VOSSIK_GUARDED(a->hideBanerAd(), ); }
// The false fallback makes AdController refuse the request when there is no host.
bool CrossAndroid::IsInterstitialAdReady() { VOSSIK_GUARDED(a->isInterstitialAdReady(), false); }
void CrossAndroid::ShowInterstitialAd() { VOSSIK_GUARDED(a->showInterstitialAd(), ); }
bool CrossAndroid::IsRewardedAdReady() { VOSSIK_GUARDED(a->isRewardedAdReady(), false); }
void CrossAndroid::ShowRewardedAd() { VOSSIK_GUARDED(a->showRewardedAd(), ); }
bool CrossAndroid::IsNativeAdReady() { VOSSIK_GUARDED(a->isNativeAdReady(), false); }
void CrossAndroid::ShowNativeAd(const std::string& layoutJson) { VOSSIK_GUARDED(a->showNativeAd(layoutJson), ); }
bool CrossAndroid::IsNativeAdPlaying() { VOSSIK_GUARDED(a->isNativeAdPlaying(), false); }
void CrossAndroid::HideNativeAd() { VOSSIK_GUARDED(a->hideNativeAd(), ); }

void CrossAndroid::LogEvent(const std::string& eventName, const std::string& jsonPayload)
{
    // Logged ahead of the guard, so the event shows up in the log without a host too.
    Dbg::Log("LogEvent:" + eventName + " jsonStr is " + jsonPayload);
    VOSSIK_GUARDED(a->logEvent(eventName, jsonPayload), );
}

int32_t CrossAndroid::AddNotification(int32_t id, const std::string& title, const std::string& content, int32_t hour,
                                      int32_t minute, int32_t second, int32_t timeType, int32_t loop,
                                      int64_t loopInterval)
{
    // Answers 0 without a host; LocalNotification ignores the answer and returns the id it was
    // given.
    VOSSIK_GUARDED(a->addNotification(id, title, content, hour, minute, second, timeType, loop, loopInterval), 0);
}
#undef VOSSIK_GUARDED

// This call and those below skip the inited check and rely on Activity() alone.
void CrossAndroid::InitNativeAd(const std::string& unit)
{
    if (auto* a = Activity())
        a->initNativeAd(unit);
}

void CrossAndroid::StartVibrator(const std::vector<int64_t>& pattern, int32_t repeat)
{
    if (auto* a = Activity())
        a->startVibrator(pattern, repeat);
}

std::string CrossAndroid::GetLanguageAndCountry()
{
    auto* a = Activity();
    // Empty without a host, so callers must cope with a text that has no language or country.
    return a ? a->getLanguageAndCountry() : std::string();
}

std::string CrossAndroid::GetVersionName()
{
    auto* a = Activity();
    return a ? a->getVersionName() : std::string();
}

bool CrossAndroid::IsLogin()
{
    auto* a = Activity();
    return a && a->isLogin();
}

void CrossAndroid::GameLogin()
{
    if (auto* a = Activity())
        a->gameLogin();
}

void CrossAndroid::RemoveNotification(int32_t id)
{
    if (auto* a = Activity())
        a->removeNotification(id);
}

// --- callbacks ------------------------------------------------------------------------------

bool CrossAndroid::ParseBool(const std::string& text, bool& out)
{
    std::string t = text;
    // Case is ignored, so "True" reads as true, but "1" or " true" is unreadable and leaves out
    // untouched. The unsigned char parameter keeps std::tolower defined for bytes above 127.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    if (t == "true") {
        out = true;
        return true;
    }
    if (t == "false") {
        out = false;
        return true;
    }
    return false;
}

bool CrossAndroid::ParseInt(const std::string& text, int32_t& out)
{
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text has to be a number: "12" passes, while "12x" stops at the x and fails with 12
    // already written to out. Use out only after a true return. A leading plus or space, an empty
    // text and a value beyond 32 bits fail as well.
    return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

namespace {
// Returns void, so handlers can log and leave in one return statement.
void BadCallback(const char* name, const std::string& text)
{
    Dbg::LogError(std::string("CrossAndroid: ") + name + " got an unreadable value '" + text + "'");
}
}  // namespace

void CrossAndroid::OnAppsFlyerReturnStatus(const std::string& text)
{
    int32_t v = 0;
    if (!ParseInt(text, v))
        return BadCallback("OnAppsFlyerReturnStatus", text);
    AnalysisController::OnAppsFlyerReturnStatus(v);
}

void CrossAndroid::OnBannerAdLoadState(const std::string& text)
{
    bool v = false;
    if (!ParseBool(text, v))
        return BadCallback("OnBannerAdLoadState", text);
    AdController::OnBannerAdLoadState(v);
}

void CrossAndroid::OnInterstitialAdLoadState(const std::string& text)
{
    bool v = false;
    // The text is only checked for readability; nothing is passed on.
    if (!ParseBool(text, v))
        BadCallback("OnInterstitialAdLoadState", text);
}

void CrossAndroid::OnRewardedAdLoadState(const std::string& text)
{
    bool v = false;
    if (!ParseBool(text, v))
        return BadCallback("OnRewardedAdLoadState", text);
    AdController::OnRewardedAdLoadState(v);
}

void CrossAndroid::OnInterstitialAdDisplay(const std::string&) { AdController::OnInterstitialAdDisplay(); }
void CrossAndroid::OnInterstitialAdHidden(const std::string&) { AdController::OnInterstitialAdHidden(); }
void CrossAndroid::OnRewardedAdDisplay(const std::string&) { AdController::OnRewardedAdDisplay(); }
void CrossAndroid::OnRewardedAdComplete(const std::string&) {}

void CrossAndroid::OnRewardedAdHidden(const std::string& text)
{
    bool v = false;
    if (!ParseBool(text, v))
        return BadCallback("OnRewardedAdHidden", text);
    AdController::OnRewardedAdHidden(false);  // the value is read but not used
}

void CrossAndroid::OnUserRewarded(const std::string&) { AdController::OnUserRewarded(); }
void CrossAndroid::OnNativeAdLoaded(const std::string&) { AdController::OnNativeAdLoaded(); }

// First part of a token sent in two messages. Assigning, not appending, drops what an earlier
// login left behind.
void CrossAndroid::LoginSuccess1(const std::string& text) { idToken = text; }

void CrossAndroid::LoginSuccess2(const std::string& text)
{
    // Needs LoginSuccess1 to have come first: "abc" then "def" reports "abcdef".
    idToken += text;
    PlatformController::LoginSuccess(idToken);
}

void CrossAndroid::LoginFail(const std::string&) { PlatformController::LoginFail(); }

}  // namespace CrossPlatform
