// The host's language-and-country text ("ja_JP"), the one place the game asks for the device
// language. On the desktop it comes from --lang, else from the locale environment. Main thread.
#pragma once

#include <string>

class PlatformLanguage {
public:
    // The override when set, else LC_ALL, LC_MESSAGES or LANG without encoding and modifier
    // ("ru_RU.UTF-8" → "ru_RU"); "en_US" when none is set or the locale is C/POSIX.
    static std::string LanguageAndCountry();
    // Sets the text LanguageAndCountry answers (the --lang option); empty clears it.
    static void SetOverride(std::string languageAndCountry);

private:
    static inline std::string override_;
};
