// The platform facade: start-up handshake, device language and country, app version,
// vibration, platform sign-in and the screen notch. Static; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class PlatformController {
public:
    // Tells the host the game is ready and makes the bridge the notification helper.
    static void Init();
    static std::string GetLanguageAndCountry();
    // Upper-case language part of the host's "ll_CC" text (read once per run).
    static std::string Language();
    // Upper-case country part; empty when the text has no "_".
    static std::string Country();
    static std::string GetVersionName();
    static bool IsVibrator();
    static void SetIsVibrator(bool on);
    static void Vibrator(int64_t first, int64_t second, int32_t repeat);
    static bool IsLogin();
    static void GameLogin(std::function<void()> success, std::function<void()> fail);
    static void LoginSuccess(const std::string& token);
    static void LoginFail();
    static bool IsIOSPlatform() { return false; }
    static int32_t GetNotchHeight() { return 0; }

    // Back to the start-of-run state (a fresh world in tests).
    static void ResetForNewRun();

private:
    static void Fill(bool fromLanguage);
    static inline std::string languageAndCountry;
    static inline bool filled = false;
    static inline std::array<int64_t, 2> vibratePattern{};
    static inline std::function<void()> loginSuccess;
    static inline std::function<void()> loginFail;
};
