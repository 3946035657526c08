#include "game/platform/PlatformController.h"

#include <algorithm>

#include "engine/KeyValueStore.h"
#include "game/infra/Dbg.h"
#include "game/platform/CrossAndroid.h"
#include "game/platform/LocalNotification.h"

using CrossPlatform::CrossAndroid;

namespace {
// The bridge as the notification service's helper.
class BridgeNotificationHelper final : public INotificationHelper {
public:
    int32_t AddNotification(int32_t id, const std::string& title, const std::string& content, int32_t hour,
                            int32_t minute, int32_t second, int32_t timeType, int32_t loop,
                            int64_t loopInterval) override
    {
        return CrossAndroid::Instance().AddNotification(id, title, content, hour, minute, second, timeType, loop,
                                                        loopInterval);
    }
    void RemoveNotification(int32_t id) override { CrossAndroid::Instance().RemoveNotification(id); }
};
BridgeNotificationHelper bridgeHelper;

std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}
}  // namespace

void PlatformController::Init()
{
    CrossAndroid::Instance().SendMobileGameIsReady();
    LocalNotification::SetNotificationHelper(&bridgeHelper);
}

std::string PlatformController::GetLanguageAndCountry() { return CrossAndroid::Instance().GetLanguageAndCountry(); }

void PlatformController::Fill(bool fromLanguage)
{
    if (filled)
        return;
    filled = true;
    languageAndCountry = GetLanguageAndCountry();
    if (fromLanguage)
        Dbg::LogWarning("vossik LanguageAndCountry : " + languageAndCountry);
}

std::string PlatformController::Language()
{
    Fill(true);
    return Upper(languageAndCountry.substr(0, languageAndCountry.find('_')));
}

std::string PlatformController::Country()
{
    Fill(false);
    auto first = languageAndCountry.find('_');
    if (first == std::string::npos)
        return {};  // no country part
    auto rest = languageAndCountry.substr(first + 1);
    return Upper(rest.substr(0, rest.find('_')));
}

std::string PlatformController::GetVersionName()
{
    std::string v = CrossAndroid::Instance().GetVersionName();
    Dbg::Log("GetVersionName:" + v);
    return v;
}

bool PlatformController::IsVibrator() { return engine::KeyValueStore::Current().GetInt("IsVibrator", 1) == 1; }

void PlatformController::SetIsVibrator(bool on) { engine::KeyValueStore::Current().SetInt("IsVibrator", on ? 1 : 0); }

void PlatformController::Vibrator(int64_t first, int64_t second, int32_t repeat)
{
    if (!IsVibrator())
        return;
    vibratePattern = {first, second};
    CrossAndroid::Instance().StartVibrator({vibratePattern.begin(), vibratePattern.end()}, repeat);
}

bool PlatformController::IsLogin() { return CrossAndroid::Instance().IsLogin(); }

void PlatformController::GameLogin(std::function<void()> success, std::function<void()> fail)
{
    loginSuccess = std::move(success);
    loginFail = std::move(fail);
    CrossAndroid::Instance().GameLogin();
}

void PlatformController::LoginSuccess(const std::string&)
{
    Dbg::Log("GoogleLoginManager: LoginSuccess");
    if (loginSuccess)
        loginSuccess();
}

void PlatformController::LoginFail()
{
    if (loginFail)
        loginFail();
}

void PlatformController::ResetForNewRun()
{
    languageAndCountry.clear();
    filled = false;
    loginSuccess = nullptr;
    loginFail = nullptr;
}
