// Text lookup over the language table. Only what the player data calls exists so far, and no
// language table is loaded yet: every key is missing (reported, the key itself is shown) and
// cash is formatted in the English form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "game/infra/Dbg.h"

class LanguageData {
public:
    static std::string GetLocalization(const std::string& key)
    {
        Dbg::LogError("LanguageInfoDic doesn't contains key:" + key);
        return key;
    }

    // Cents as the base unit: 150 → "1.50", 200 → "2", 120 → "1.2".
    static std::string ConvertCashToLanguage(int32_t cents, bool withSymbol)
    {
        float amount = static_cast<float>(cents) * 0.01f;
        const char* format = cents % 100 == 0 ? "%.0f" : cents % 10 == 0 ? "%.1f" : "%.2f";
        char buf[48];
        std::snprintf(buf, sizeof buf, format, static_cast<double>(amount));
        return (withSymbol ? GetLocalization("$") : std::string()) + buf;
    }
};
