/*
 * Answers the build's version and the country cut from the device language text.
 */
#include "game/platform/PlatformController.h"

#include <cctype>

#include "BuildSettings.h"
#include "game/infra/Dbg.h"
#include "game/localisation/PlatformLanguage.h"

std::string PlatformController::GetVersionName()
{
    std::string v = buildsettings::Version;
    Dbg::Log("GetVersionName:" + v);
    return v;
}

std::string PlatformController::Country()
{
    const std::string text = PlatformLanguage::LanguageAndCountry();
    const auto first = text.find('_');
    if (first == std::string::npos)
        return {};
    const auto next = text.find('_', first + 1);
    // In "en_US_x" the underscores sit at 2 and 5, so two characters from 3 give "US"; without a
    // second underscore the rest is taken.
    std::string c = text.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
    for (char& ch : c)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return c;
}
