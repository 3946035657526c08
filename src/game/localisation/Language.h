// The 17 language columns of the text table, with the values stored data and tables use.
#pragma once

#include <cstdint>
#include <string>

enum class Language : int32_t {
    English = 1,
    Portugal = 2,
    Spanish = 3,
    Vietnamese = 4,
    Indonesia = 5,
    Indian = 6,
    Malaysian = 7,
    French = 8,
    Thai = 9,
    Filipino = 10,
    Osmanli = 11,
    Polish = 12,
    Japanese = 13,
    Korean = 14,
    SimplifiedChinese = 15,
    TraditionalChinese = 16,
    Russian = 17,
};

// The member's name ("Japanese"), or its number for a value outside the enumeration.
std::string LanguageName(Language language);
