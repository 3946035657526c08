/*
 * Does schoolbook arithmetic on strings of decimal digits, shortens them for display and scans
 * text for an e-mail address. Add, Sub and Mul strip leading zeros from what they return, because
 * Compare takes the longer string as the greater number. Div multiplies by a scaled reciprocal
 * through Mul, and the float form of Mul goes through both. Nothing checks that the characters are
 * digits, so callers must pass clean numbers.
 */
#include "game/infra/StringExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
constexpr int DigitsPerUnit = 3;
// Four digits keep k in Div at 9999 or less, so the reciprocal 100000000 / k has at least five
// digits.
constexpr size_t DivisorDigits = 4;

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsLocalChar(char c) { return IsAlnum(c) || c == '_' || c == '.' || c == '-'; }
bool IsLabelChar(char c) { return IsAlnum(c) || c == '-'; }

int Digit(char c) { return c - '0'; }

std::string StripLeadingZeros(std::string s)
{
    size_t nz = s.find_first_not_of('0');
    // Reached for an empty string as well as for all zeros, so zero has the single form "0".
    if (nz == std::string::npos)
        return "0";
    return s.substr(nz);
}

// -1, 0 or 1.
int Compare(std::string_view a, std::string_view b)
{
    // Holds only without leading zeros: "007" would count as greater than "12".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

bool StringExtensions::IsEmail(std::string_view s)
{
    // Scanned by hand rather than with a backtracking matcher, which can exhaust the stack on
    // long input. A match needs one name character before an "@", then one or more labels
    // each ended by ".", then two letters or digits.
    for (size_t at = s.find('@'); at != std::string_view::npos; at = s.find('@', at + 1)) {
        // One valid character before the "@" is enough, since the address may stand anywhere in
        // the text.
        if (at == 0 || !IsLocalChar(s[at - 1]))
            continue;
        size_t p = at + 1;
        for (;;) {
            size_t q = p;
            while (q < s.size() && IsLabelChar(s[q]))
                ++q;
            // An empty label, or one not ended by a dot, rules out this "@"; the outer loop then
            // tries the next one.
            if (q == p || q >= s.size() || s[q] != '.')
                break;
            ++q;
            if (q + 1 < s.size() && IsAlnum(s[q]) && IsAlnum(s[q + 1]))
                return true;
            p = q;
        }
    }
    return false;
}

std::string StringExtensions::UnitSuffix(int index)
{
    static const char* const first[] = {"", "K", "M", "G", "T"};
    if (index < 0 || index >= UnitCount)
        return {};
    if (index < 5)
        return first[index];
    // Two base-26 letters: index 5 gives AA, 30 gives AZ, 31 gives BA and 680 gives ZZ.
    int k = index - 5;
    return {static_cast<char>('A' + k / 26), static_cast<char>('A' + k % 26)};
}

std::string StringExtensions::ToUnitString(std::string_view number)
{
    const int n = static_cast<int>(number.size());
    // Seven digits give i = 2 and lead = 1, so 1234567 becomes "1", ".", "23", "M". The decimals
    // are cut, not rounded: 1999 shows as 1.99K.
    int i = n > 0 ? (n - 1) / DigitsPerUnit : 0;
    // Past ZZ the unit stays the same and the part before the point grows beyond three digits.
    i = std::min(i, UnitCount - 1);
    if (i == 0)
        return std::string(number);
    const size_t lead = static_cast<size_t>(n - DigitsPerUnit * i);
    std::string out(number.substr(0, lead));
    out += '.';
    out += number.substr(lead, 2);
    out += UnitSuffix(i);
    return out;
}

std::string StringExtensions::Add(std::string_view a, std::string_view b)
{
    std::string out;
    out.reserve(std::max(a.size(), b.size()) + 1);
    int carry = 0;
    // A carry left after both numbers run out earns one more round: 95 + 7 writes 2, 0, 1, which
    // reverses to 102.
    for (size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
        int d = carry;
        if (i < a.size())
            d += Digit(a[a.size() - 1 - i]);
        if (i < b.size())
            d += Digit(b[b.size() - 1 - i]);
        out.push_back(static_cast<char>('0' + d % 10));
        carry = d / 10;
    }
    std::reverse(out.begin(), out.end());
    return StripLeadingZeros(std::move(out));
}

std::string StringExtensions::Sub(std::string_view a, std::string_view b)
{
    // With a greater than b from here on, the last borrow is zero and b has no digits beyond a's.
    if (Compare(a, b) <= 0)
        return "0";
    std::string out;
    out.reserve(a.size());
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = Digit(a[a.size() - 1 - i]) - borrow;
        if (i < b.size())
            d -= Digit(b[b.size() - 1 - i]);
        borrow = d < 0 ? 1 : 0;
        // A negative digit takes ten from the next place: 100 - 1 writes 9, 9, 0, which reverses
        // to 099 and is stripped to 99.
        out.push_back(static_cast<char>('0' + d + 10 * borrow));
    }
    std::reverse(out.begin(), out.end());
    return StripLeadingZeros(std::move(out));
}

std::string StringExtensions::Mul(std::string_view a, std::string_view b)
{
    if (a.empty() || b.empty())
        return "0";
    std::vector<int64_t> acc(a.size() + b.size(), 0);
    // Products are summed by place first and carried afterwards. For 12 × 34 the cells hold 0, 3,
    // 10, 8, and the carry pass turns them into 0, 4, 0, 8, hence 408. Cell 0 receives carries
    // alone.
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            acc[i + j + 1] += static_cast<int64_t>(Digit(a[i])) * Digit(b[j]);
    for (size_t k = acc.size() - 1; k > 0; --k) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    std::string out;
    out.reserve(acc.size());
    for (int64_t d : acc)
        out.push_back(static_cast<char>('0' + d));
    return StripLeadingZeros(std::move(out));
}

std::string StringExtensions::Mul(std::string_view a, float factor)
{
    float scaled = factor * 10000.0f;  // in single precision, as the factor is given
    // A zero, negative or NaN factor becomes 0, and the cap keeps the cast within int64_t.
    int64_t whole = scaled > 0 ? static_cast<int64_t>(std::trunc(std::min(scaled, 9.0e18f))) : 0;
    // 5 × 0.5 gives 25000, and Div returns "2". A product below 10000, zero included, takes the
    // fallback "1".
    return Div(Mul(a, std::to_string(whole)), "10000", "1");
}

std::string StringExtensions::Div(std::string_view a, std::string_view b, std::string_view fallback)
{
    if (Compare(a, b) == 0)
        return "1";
    if (Compare(a, b) < 0)
        return std::string(fallback);
    std::string_view head = b.substr(0, std::min(b.size(), DivisorDigits));
    int64_t k = 0;
    for (char c : head)
        k = k * 10 + Digit(c);
    if (k <= 0)
        return std::string(fallback);  // a zero divisor has no quotient
    // For 1000 by 3, k is 3 and the reciprocal 33333333; the product 33333333000 loses its last
    // eight digits and leaves 333. The truncated reciprocal pulls the result down, and divisor
    // digits beyond the fourth, being ignored, push it up.
    std::string scaled = Mul(a, std::to_string(100000000 / k));
    // Eight digits undo the 100000000, and one more goes for each divisor digit that k left out.
    size_t drop = 8 + (b.size() > DivisorDigits ? b.size() - DivisorDigits : 0);
    if (scaled.size() <= drop)
        return "0";
    return scaled.substr(0, scaled.size() - drop);
}

bool StringExtensions::Greater(std::string_view a, std::string_view b) { return Compare(a, b) > 0; }
bool StringExtensions::Less(std::string_view a, std::string_view b) { return Compare(a, b) < 0; }
bool StringExtensions::GreaterOrEqual(std::string_view a, std::string_view b) { return Compare(a, b) >= 0; }
bool StringExtensions::LessOrEqual(std::string_view a, std::string_view b) { return Compare(a, b) <= 0; }
