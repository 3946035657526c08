/*
 * Takes the language text from the first source that answers: the host callback, the override, the
 * locale environment, then "en_US".
 */
#include "game/localisation/PlatformLanguage.h"

#include <cstdlib>

std::string PlatformLanguage::LanguageAndCountry()
{
    // With a host, the device language is the platform facade's (read once per run).
    if (hostLanguage) {
        if (std::optional<std::string> host = hostLanguage())
            return *host;
    }
    if (!override_.empty())
        return override_;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v)
            continue;
        std::string s(v);
        s = s.substr(0, s.find_first_of(".@"));
        // A C or POSIX locale ends the search without asking the later variables, whereas an unset
        // or empty variable is passed over.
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
