/*
 * Turns language keys and cash amounts into the text shown to the player. A lookup goes from the
 * key to a record of one table, loaded on first use, then to the column of the asked language,
 * with English and at last the key itself as fallbacks. The current language is not stored here:
 * each call asks PlatformLanguage and maps the code again, so a changed override shows in the next
 * lookup. Cash amounts take their symbol from the same table under the key "$" and their digits
 * from a rule per language.
 */
#include "game/localisation/LanguageData.h"

#include <cctype>
#include <memory>

#include "game/config/ConfigError.h"
#include "game/config/XlsxJsonStructure.h"
#include "game/infra/Dbg.h"
#include "game/infra/Format.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/localisation/Plural.h"

namespace {

// Texts formatted anywhere pick their word forms by the current language's rule, from the
// moment the language data is part of the program.
[[maybe_unused]] const bool pluralRuleInstalled = (fmtx::SetPluralRule(&PluralIndex), true);

// The table sits in a function-local static, so it exists for the first caller whenever that call
// comes. An empty pointer means that the table is not loaded.
std::unique_ptr<LanguageData::Table>& TableSlot()
{
    static std::unique_ptr<LanguageData::Table> table;
    return table;
}

// The column read for a language; nullptr for a value outside the enumeration.
const std::string* Column(const XlsxInfo::LanguageInfo& r, Language language)
{
    // There is no default case: a number cast to Language that matches no member falls out of the
    // switch to the nullptr below, which GetLocalization checks for.
    switch (language) {
    case Language::English: return &r.English;
    case Language::Portugal: return &r.Portugal;
    case Language::Spanish: return &r.Spanish;
    case Language::Vietnamese: return &r.Vietnamese;
    case Language::Indonesia: return &r.Indonesian;  // the Indonesia column is never read
    case Language::Indian: return &r.Indian;
    case Language::Malaysian: return &r.Malaysian;
    case Language::French: return &r.French;
    case Language::Thai: return &r.Thai;
    case Language::Filipino: return &r.Filipino;
    case Language::Osmanli: return &r.Osmanli;
    case Language::Polish: return &r.Polish;
    case Language::Japanese: return &r.Japanese;
    case Language::Korean: return &r.Korean;
    case Language::SimplifiedChinese: return &r.SimplifiedChinese;
    case Language::TraditionalChinese: return &r.TraditionalChinese;
    case Language::Russian: return &r.Russian;
    }
    return nullptr;
}

}  // namespace

std::string LanguageName(Language language)
{
    switch (language) {
    case Language::English: return "English";
    case Language::Portugal: return "Portugal";
    case Language::Spanish: return "Spanish";
    case Language::Vietnamese: return "Vietnamese";
    case Language::Indonesia: return "Indonesia";
    case Language::Indian: return "Indian";
    case Language::Malaysian: return "Malaysian";
    case Language::French: return "French";
    case Language::Thai: return "Thai";
    case Language::Filipino: return "Filipino";
    case Language::Osmanli: return "Osmanli";
    case Language::Polish: return "Polish";
    case Language::Japanese: return "Japanese";
    case Language::Korean: return "Korean";
    case Language::SimplifiedChinese: return "SimplifiedChinese";
    case Language::TraditionalChinese: return "TraditionalChinese";
    case Language::Russian: return "Russian";
    }
    return std::to_string(static_cast<int32_t>(language));
}

const LanguageData::Table& LanguageData::LanguageInfoDic()
{
    auto& slot = TableSlot();
    if (!slot) {
        auto records = XlsxJsonStructureLoader::Load<XlsxInfo::LanguageInfo>();
        auto table = std::make_unique<Table>();
        table->reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            // Copied first, because the record, its Key included, is moved into the table by the
            // next statement, while the error message may still need the text.
            std::string key = records[i].Key;
            if (!table->emplace(key, std::move(records[i])).second)
                throw ConfigError("LanguageInfo: record " + std::to_string(i + 1) + " repeats the key \"" + key +
                                  "\"");
        }
        // The slot is filled only once the whole table is built. A throw from the loader or from a
        // repeated key therefore leaves it empty and not half filled, and that is what lets the
        // next call load again.
        slot = std::move(table);
    }
    return *slot;
}

// Destroys the old table before loading, so references taken from LanguageInfoDic earlier dangle
// after this call. If the load throws, the slot stays empty.
void LanguageData::Reload()
{
    TableSlot().reset();
    LanguageInfoDic();
}

Language LanguageData::LanguageFromHost(std::string_view languageAndCountry)
{
    // Without an underscore find gives npos and substr keeps the whole text, so "ja" and "ja_JP"
    // both arrive at "JA".
    std::string code(languageAndCountry.substr(0, languageAndCountry.find('_')));
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : code)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (code == "JA")
        return Language::Japanese;
    if (code == "KO")
        return Language::Korean;
    if (code == "RU")
        return Language::Russian;
    // IN is the older code for Indonesian and ID its successor; hosts may report either.
    if (code == "IN" || code == "ID")
        return Language::Indonesia;
    return Language::English;
}

Language LanguageData::SystemLanguage()
{
    return LanguageFromHost(PlatformLanguage::LanguageAndCountry());
}

engine::CjkFace LanguageData::FontFace(Language language)
{
    switch (language) {
    case Language::Japanese: return engine::CjkFace::Japanese;
    case Language::Korean: return engine::CjkFace::Korean;
    case Language::TraditionalChinese: return engine::CjkFace::TraditionalChinese;
    default: return engine::CjkFace::SimplifiedChinese;
    }
}

void LanguageData::ApplyFontFace() { engine::Fonts::SetFace(FontFace(CurLanguage())); }

std::string LanguageData::GetLocalization(const std::string& key)
{
    return GetLocalization(key, CurLanguage());
}

std::string LanguageData::GetLocalization(const std::string& key, Language language)
{
    const Table& table = LanguageInfoDic();
    auto it = table.find(key);
    if (it == table.end()) {
        Dbg::LogErrorFormat("LanguageInfoDic doesn't contains key:{0}", key);
        return key;
    }
    const std::string* text = Column(it->second, language);
    // A language without a column is logged and answered with the key, not with the English text;
    // the English fallback below is for empty cells.
    if (!text) {
        Dbg::LogErrorFormat("LanguageInfo doesn't have language:{0}", LanguageName(language));
        text = &key;
    }
    if (!text->empty())
        return *text;
    if (!it->second.English.empty())
        return it->second.English;
    return key;
}

std::string LanguageData::ConvertCashToLanguage(int32_t cents, bool withSymbol)
{
    return ConvertCashToLanguage(cents, withSymbol, CurLanguage());
}

// The same amount differs widely by language: 250 cents give "2.5" in English, "25000" in
// Indonesia, "187.5" in Russian, "250" in Japanese and "2500" in Korean, before the symbol.
std::string LanguageData::ConvertCashToLanguage(int32_t cents, bool withSymbol, Language language)
{
    switch (language) {
    case Language::English:
    case Language::Indonesia:
    case Language::Russian: return CashString(cents, withSymbol, language);
    case Language::Japanese: return (withSymbol ? GetLocalization("$", language) : "") + std::to_string(cents);
    // The extra zero is left off for 0, which stays "0" and does not become "00"; 25 becomes
    // "250".
    case Language::Korean:
        // Shown in tens: the digits with one "0" appended.
        return (withSymbol ? GetLocalization("$", language) : "") + std::to_string(cents) + (cents > 0 ? "0" : "");
    default: break;
    }
    // Languages without a cash form of their own get the bare cents, without the symbol even when
    // withSymbol is set.
    Dbg::LogErrorFormat("LanguageInfo doesn't have language:{0}", LanguageName(language));
    return std::to_string(cents);
}

std::string LanguageData::CashString(int32_t cents, bool withSymbol, Language language)
{
    // Amounts in 32-bit float as the wallet has always shown them; the divisibility tests are
    // exact integer tests (in 64 bits, so large balances cannot overflow them).
    const int64_t c = cents;
    std::string number;
    // One cent counts as 100 units here, so the result has no decimals.
    if (language == Language::Indonesia) {
        number = fmtx::Format("{0:f0}", static_cast<float>(cents) * 100.0f);
    } else if (language == Language::Russian) {
        const float amount = static_cast<float>(cents) * 0.75f;
        // One cent is 0.75 units, so cents times 75 is the amount in hundredths and its remainders
        // tell how many decimals are needed: 4 cents make 300 and show "3", 2 make 150 and show
        // "1.5", 1 makes 75 and shows "0.75".
        if (c * 75 % 100 == 0)
            number = std::to_string(static_cast<int64_t>(amount));
        else if (c * 75 % 10 == 0)
            number = fmtx::Format("{0:f1}", amount);
        else
            number = fmtx::Format("{0:f2}", amount);
    } else {
        const float amount = static_cast<float>(cents) * 0.01f;
        // Only the decimals that are needed appear: 300 cents show "3", 250 show "2.5" and 255
        // show "2.55".
        if (c % 100 == 0)
            number = fmtx::Format("{0:f0}", amount);
        else if (c % 10 == 0)
            number = fmtx::Format("{0:f1}", amount);
        else
            number = fmtx::Format("{0:f2}", amount);
    }
    // If the table has no "$" entry, GetLocalization returns the key, so a plain "$" stands in
    // front.
    return withSymbol ? GetLocalization("$", language) + number : number;
}
