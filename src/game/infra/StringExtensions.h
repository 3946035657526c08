// Text helpers: an e-mail check and arithmetic on arbitrarily long non-negative decimal
// numbers held as text (digits only, no sign, no leading zeros). Stateless; thread-safe.
#pragma once

#include <string>
#include <string_view>

class StringExtensions {
public:
    // True when the text contains an address of the form name@label.label…tld anywhere
    // (the same language as ([a-zA-Z0-9_\.\-])+\@(([a-zA-Z0-9\-])+\.)+([a-zA-Z0-9]{2,5})+).
    static bool IsEmail(std::string_view text);

    // 1234567 → "1.23M", 1000 → "1.00K", 999 → "999": three digits per unit, units K, M, G, T,
    // then AA … ZZ.
    static std::string ToUnitString(std::string_view number);
    // Unit suffix i (0 ≤ i ≤ 680): "", "K", "M", "G", "T", "AA", "AB", … "ZZ".
    static std::string UnitSuffix(int index);
    static constexpr int UnitCount = 681;

    static std::string Add(std::string_view a, std::string_view b);
    // "0" when a is not greater than b.
    static std::string Sub(std::string_view a, std::string_view b);
    static std::string Mul(std::string_view a, std::string_view b);
    // a × the whole part of factor × 10000, then Div by "10000" with fallback "1".
    static std::string Mul(std::string_view a, float factor);
    // "1" when a equals b, the fallback when a is less (or b is zero), else an approximate
    // quotient from b's first four digits.
    static std::string Div(std::string_view a, std::string_view b, std::string_view fallback);

    // The longer number is greater; equal lengths compare digit by digit.
    static bool Greater(std::string_view a, std::string_view b);
    static bool Less(std::string_view a, std::string_view b);
    static bool GreaterOrEqual(std::string_view a, std::string_view b);
    static bool LessOrEqual(std::string_view a, std::string_view b);
};
