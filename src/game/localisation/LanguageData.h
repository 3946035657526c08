// LanguageData: every text the player reads is looked up here by its language key, in the
// column of the device's language, and cash amounts are written in that language's form.
// The text table is read on first use and kept for the run. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/Fonts.h"
#include "game/config/XlsxInfo.h"
#include "game/localisation/Language.h"

class LanguageData {
public:
    using Table = std::unordered_map<std::string, XlsxInfo::LanguageInfo>;

    // The LanguageInfo table by Key, read on first use; a repeated key or an unreadable table
    // throws ConfigError (and the next use tries again).
    static const Table& LanguageInfoDic();
    // Reads the table again (after the resources changed; tests).
    static void Reload();

    // Raised by nothing in the game; kept for views that want to follow a language change.
    static inline std::vector<std::function<void()>> OnLanguageChanged;

    // From the host's language code: JA → Japanese, KO → Korean, RU → Russian, IN/ID →
    // Indonesia, anything else → English.
    static Language SystemLanguage();
    static Language CurLanguage() { return SystemLanguage(); }
    // The rule behind SystemLanguage for a language-and-country text such as "ja_JP".
    static Language LanguageFromHost(std::string_view languageAndCountry);

    // The face of the game's font a language is read in: Japanese, Korean and the two Chinese
    // scripts each their own; every other language the Simplified Chinese one (its Latin and
    // Cyrillic are the same in every face).
    static engine::CjkFace FontFace(Language language);
    // Makes the game's font draw the current language's face (at start and after --lang).
    static void ApplyFontFace();

    // The key's text in the current language; an empty translation falls back to English, a
    // missing key (logged) to the key itself.
    static std::string GetLocalization(const std::string& key);
    static std::string GetLocalization(const std::string& key, Language language);

    // Cash in cents as the current language shows it.
    static std::string ConvertCashToLanguage(int32_t cents, bool withSymbol);
    static std::string ConvertCashToLanguage(int32_t cents, bool withSymbol, Language language);

    // The decimal form of ConvertCashToLanguage for English, Indonesia and Russian (and every
    // other language the English way); Extensions::ToCashString is this for the current language.
    static std::string CashString(int32_t cents, bool withSymbol, Language language);
};
