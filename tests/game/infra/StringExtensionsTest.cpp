// Expected values were computed independently with Python's integers (the division and the
// float factor follow the documented approximation, the factor rounded as a 32-bit float).
#include <gtest/gtest.h>

#include <regex>

#include "game/infra/StringExtensions.h"

using SE = StringExtensions;

namespace {
// Values are decimal text because most are far beyond 64 bits. Sum and product serve for both
// operand orders, the difference for a minus b alone.
struct Exact {
    const char* a;
    const char* b;
    const char* sum;
    const char* difference;  // "0" when a <= b
    const char* product;
};
// The short rows aim at digit handling: 999 + 1 carries through all digits and grows by one, 1000
// - 999 must lose its leading zeros, and 0 must stay a single digit. The long rows mix operands of
// equal and very different length.
const Exact exact[] = {
    {"0", "0", "0", "0", "0"},
    {"999", "1", "1000", "998", "999"},
    {"1000", "999", "1999", "1", "999000"},
    {"1", "1000", "1001", "0", "1000"},
    {"99999999999999999999", "1", "100000000000000000000", "99999999999999999998", "99999999999999999999"},
    {"123456789012345678901234567890", "987654321098765432109876543210", "1111111110111111111011111111100", "0",
     "121932631137021795226185032733622923332237463801111263526900"},
    {"5910330491369457290377109", "6380455339483932655087692", "12290785830853389945464801", "0",
     "37710599741772949117053263196325421758302144442428"},
    {"2055364965479187321845264433405952955929", "815339740024", "2055364965479187321845264434221292695953",
     "2055364965479187321845264432590613215905", "1675820736608238325576114719088743343941125189402296"},
    {"171187158611122848948587256528201062783362897423149402333464",
     "889945998506904676482620120911767029461192607255878794045945",
     "1061133157118027525431207377439968092244555504679028196379409", "0",
     "152347326801735588961903941630994423674631750061042317413505993635463059486482729409757372857680930573662153452"
     "627003480"},
    {"631", "142288616508859317487934925069", "142288616508859317487934925700", "0",
     "89784117017090229334886937718539"},
    {"39894944033300190957077548840401823991427990340722464718544946904458949796675838",
     "1347694174158488773513891134402076822540433745556621852802166059730574259697636",
     "41242638207458679730591439974803900813968424086279086571347112964189524056373474",
     "38547249859141702183563657705999747168887556595165842865742780844728375536978202",
     "537661836520576300951839730900429116194706903183209075243852428921533965493852334453265830436579134014852136"
     "48971029303612999216196547891246216910407786918968"},
};
}  // namespace

TEST(StringExtensions, AddSubMulAreExact)
{
    for (const auto& c : exact) {
        SCOPED_TRACE(std::string(c.a) + " , " + c.b);
        EXPECT_EQ(SE::Add(c.a, c.b), c.sum);
        EXPECT_EQ(SE::Add(c.b, c.a), c.sum);
        // Checked in one order only, because subtraction stops at zero: 1 - 1000 gives "0", not a
        // negative number.
        EXPECT_EQ(SE::Sub(c.a, c.b), c.difference);
        EXPECT_EQ(SE::Mul(c.a, c.b), c.product);
        EXPECT_EQ(SE::Mul(c.b, c.a), c.product);
    }
}

// For 123456789123456789 / 98765 the divisor is cut to 9876, and 100000000 / 9876 gives 10125 with
// the fraction dropped. Multiplying by that and dropping nine digits, eight for the scale and one
// for the cut digit, gives 1249999989874. The exact quotient is near 1.250005e12, so an exact
// division would fail this case.
TEST(StringExtensions, DivApproximatesFromTheDivisorsFirstFourDigits)
{
    struct Case {
        const char* a;
        const char* b;
        const char* quotient;
    };
    // A quotient below one, such as 4 / 5, yields the caller's fallback text and not "0". For
    // 25000 / 10000 the result is 2, as fractions are cut and not rounded.
    const Case cases[] = {
        {"10", "3", "3"},
        {"100", "7", "14"},
        {"5", "5", "1"},
        {"4", "5", "fallback"},
        {"50000", "10000", "5"},
        {"25000", "10000", "2"},
        {"123456789123456789", "98765", "1249999989874"},
        {"70446289659602450352247768654994372613138760572235", "61638582721498382351",
         "1142991049727049756965220046427"},
        {"199426592335090713885063834182", "12345678", "16160932763058746181103"},
        {"7", "0", "fallback"},  // no quotient for a zero divisor
    };
    for (const auto& c : cases)
        EXPECT_EQ(SE::Div(c.a, c.b, "fallback"), c.quotient) << c.a << " / " << c.b;
}

// The factor is used in ten-thousandths: 5 x 0.5 is 5 * 5000 = 25000, and dropping the last four
// digits leaves 2. Likewise 123456789 x 1.1 is 135802467.9, cut to 135802467.
TEST(StringExtensions, MulByFactorKeepsFourDecimalsAndFallsBackToOne)
{
    struct Case {
        const char* a;
        float factor;
        const char* product;
    };
    const Case cases[] = {
        {"5", 1.0f, "5"},
        {"5", 0.5f, "2"},
        {"1", 0.5f, "1"},  // below one: the fallback
        {"123456789", 1.1f, "135802467"},
        {"1000000", 2.5f, "2500000"},
        {"987654321987654321", 0.3333f, "329185185518485185"},
        {"7426409242917837470794291193370637097030", 1.05f, "7797729705063729344334005753039168951881"},
    };
    // The float argument selects this overload. With two strings, Mul is the exact product tested
    // above.
    for (const auto& c : cases)
        EXPECT_EQ(SE::Mul(c.a, c.factor), c.product) << c.a << " x " << c.factor;
}

// Plain text order would put "1000" before "999", so length decides first and digits count only at
// equal length. That holds for numbers without leading zeros.
TEST(StringExtensions, ComparisonsGoByLengthThenDigits)
{
    EXPECT_TRUE(SE::Greater("1000", "999"));
    EXPECT_TRUE(SE::Less("999", "1000"));
    EXPECT_TRUE(SE::Greater("124", "123"));
    // Equal values are what separates the strict comparisons from the ones that allow equality.
    EXPECT_FALSE(SE::Greater("123", "123"));
    EXPECT_TRUE(SE::GreaterOrEqual("123", "123"));
    EXPECT_TRUE(SE::LessOrEqual("123", "123"));
    EXPECT_FALSE(SE::Less("123", "123"));
    EXPECT_FALSE(SE::LessOrEqual("200", "199"));
}

// The unit index is (digits - 1) / 3 and the remaining digits lead. 98765432109876 has 14 digits,
// so the index is 13 / 3 = 4, which is T, with 14 - 12 = 2 leading digits. The decimals are cut,
// giving 98.76 and not 98.77.
TEST(StringExtensions, ToUnitStringUsesThreeDigitsPerUnit)
{
    EXPECT_EQ(SE::ToUnitString("999"), "999");
    EXPECT_EQ(SE::ToUnitString("1000"), "1.00K");
    EXPECT_EQ(SE::ToUnitString("1000000"), "1.00M");
    EXPECT_EQ(SE::ToUnitString("1234567"), "1.23M");
    EXPECT_EQ(SE::ToUnitString("98765432109876"), "98.76T");
    EXPECT_EQ(SE::ToUnitString("123" + std::string(15, '0')), "123.00AA");  // 10^17 scale: unit 5
    // Two-letter suffixes start at index 5 with AA, and the first letter advances every 26 steps.
    // One full step plus two gives B and C; the last pair lies at 5 + 26 * 26 - 1 = 680.
    EXPECT_EQ(SE::UnitSuffix(5 + 26 * 1 + 2), "BC");
    EXPECT_EQ(SE::UnitSuffix(680), "ZZ");
    // Beyond the last unit the lead simply grows.
    std::string huge = "1" + std::string(2043, '0');  // 2044 digits: (2044-1)/3 = 681, capped at 680
    // At the capped index, 680 * 3 = 2040 digits belong to the unit, which leaves four digits in
    // front.
    EXPECT_EQ(SE::ToUnitString(huge), "1000.00ZZ");
}

TEST(StringExtensions, IsEmailMatchesThePatternAnywhereInTheText)
{
    // Serves as the reference: the expected answers are computed from it at run time, so a change
    // of the accepted form must be made here as well as in IsEmail.
    const std::regex pattern(R"(([a-zA-Z0-9_\.\-])+\@(([a-zA-Z0-9\-])+\.)+([a-zA-Z0-9]{2,5})+)");
    const char* texts[] = {"a@b.cc",         "john.doe@mail.example.com", "x@y.c",       "@b.cc",  "a@.cc",
                           "a@b..cc",        "a@b.c-d",                  "mail me: a@b.co!", "a@b",  "a@b-c.d1",
                           "a+b@c.de",       "a@@b.cc",                  "a@b.cc.d",    "",       "a b@c.de",
                           "under_score@x.io", "a@b.c.de",               "a@-.cc",      "a@b_c.de"};
    for (const char* t : texts)
        EXPECT_EQ(SE::IsEmail(t), std::regex_search(t, pattern)) << t;
    // Long input is scanned in one pass (a backtracking matcher would run out of stack).
    std::string longText(200000, 'a');
    // The text after the @ has no dot, so there is no match until .io is appended.
    EXPECT_FALSE(SE::IsEmail(longText + "@" + longText));
    EXPECT_TRUE(SE::IsEmail(longText + "@" + longText + ".io"));
}
