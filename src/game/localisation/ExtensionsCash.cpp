// Extensions::ToCashString lives with the localisation it depends on (the current language and
// its "$" entry).
#include "game/infra/Extensions.h"
#include "game/localisation/LanguageData.h"

std::string Extensions::ToCashString(int32_t cents, bool withSymbol)
{
    return LanguageData::CashString(cents, withSymbol, LanguageData::CurLanguage());
}
