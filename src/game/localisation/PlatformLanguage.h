// The host's language-and-country text ("ja_JP"), the one place the game asks for the device
// language. With a host it is the platform facade's (which the platform layer hands in through
// SetHostLanguage); without one, --lang, else the locale environment. Main thread.
#pragma once

#include <optional>
#include <string>

class PlatformLanguage {
public:
    // The override when set, else LC_ALL, LC_MESSAGES or LANG without encoding and modifier
    // ("ru_RU.UTF-8" → "ru_RU"); "en_US" when none is set or the locale is C/POSIX.
    static std::string LanguageAndCountry();
    // Sets the text LanguageAndCountry answers (the --lang option); empty clears it.
    static void SetOverride(std::string languageAndCountry);

    // The host's answer while a host is attached, nullopt without one.
    using HostLanguage = std::optional<std::string> (*)();
    // Installed by the platform layer (game/platform/CrossAndroid.cpp); nullptr: no host.
    static void SetHostLanguage(HostLanguage source) { hostLanguage = source; }

private:
    static inline std::string override_;
    static inline HostLanguage hostLanguage = nullptr;
};
