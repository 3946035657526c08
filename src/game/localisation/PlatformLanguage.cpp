#include "game/localisation/PlatformLanguage.h"

#include <cstdlib>

std::string PlatformLanguage::LanguageAndCountry()
{
    if (!override_.empty())
        return override_;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v)
            continue;
        std::string s(v);
        s = s.substr(0, s.find_first_of(".@"));
        if (s.empty() || s == "C" || s == "POSIX")
            break;
        return s;
    }
    return "en_US";
}

void PlatformLanguage::SetOverride(std::string languageAndCountry)
{
    override_ = std::move(languageAndCountry);
}
