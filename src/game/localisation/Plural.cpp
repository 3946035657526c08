/*
 * Chooses a word form from the count's absolute value and its last one or two digits.
 */
#include "game/localisation/Plural.h"

#include "game/localisation/LanguageData.h"

size_t PluralIndex(Language language, int64_t n)
{
    // Negating in unsigned arithmetic also covers INT64_MIN, where -n would overflow.
    const uint64_t a = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    const uint64_t ten = a % 10, hundred = a % 100;
    switch (language) {
    case Language::Japanese:
    case Language::Korean:
    case Language::SimplifiedChinese:
    case Language::TraditionalChinese:
    case Language::Indonesia:
    case Language::Malaysian:
    case Language::Thai:
    case Language::Vietnamese: return 0;
    case Language::Russian:
        // The teens are the exception: 21 gives 0 and 22 gives 1, but 11 and 12 give 2.
        if (ten == 1 && hundred != 11)
            return 0;
        return ten >= 2 && ten <= 4 && (hundred < 12 || hundred > 14) ? 1 : 2;
    case Language::Polish:
        // Here 21 gives 2, unlike in Russian.
        if (a == 1)
            return 0;
        return ten >= 2 && ten <= 4 && (hundred < 12 || hundred > 14) ? 1 : 2;
    case Language::French:
    case Language::Indian: return a <= 1 ? 0 : 1;
    default: return a == 1 ? 0 : 1;
    }
}

size_t PluralIndex(int64_t n) { return PluralIndex(LanguageData::CurLanguage(), n); }
