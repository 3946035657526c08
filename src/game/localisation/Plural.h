// Which form of a word a count takes in a language. A text lists its forms in the order of
// its language's rule (fmtx "{0|…|…}"):
//   English and the other one/other languages: 1 → first form, every other number → second;
//   French and Hindi: 0 and 1 → first;
//   Russian and Polish: one | few | many ("1 уровень", "2 уровня", "5 уровней", "21 уровень";
//     Polish keeps the first form for 1 alone);
//   Japanese, Korean, Chinese, Indonesian, Malay, Thai, Vietnamese: one form for every number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/localisation/Language.h"

// The form's position for count n in the language (0-based).
size_t PluralIndex(Language language, int64_t n);
// The same for the current language.
size_t PluralIndex(int64_t n);
