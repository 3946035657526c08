#include "game/ui/UIExtension.h"

#include <algorithm>

#include "game/infra/Dbg.h"
#include "game/infra/Format.h"
#include "game/localisation/LanguageData.h"
#include "uikit/GButton.h"
#include "uikit/GLoader.h"
#include "uikit/GText.h"
#include "uikit/UIPackage.h"

bool UIExtension::KeyOf(uikit::GObject* obj, std::string& key)
{
    if (!obj)
        return false;
    if (obj->data.empty()) {
        Dbg::LogError("no localisation key set in the UI editor for " + obj->name);
        return false;
    }
    key = obj->data;
    return true;
}

void UIExtension::ApplyText(uikit::GObject* obj, const std::string& text)
{
    if (!obj)
        return;
    // Each matching kind applies (a button is both a component and a titled object).
    if (dynamic_cast<uikit::GTextField*>(obj))  // text field, rich text and input derive from it
        obj->SetText(text);
    if (auto* loader = dynamic_cast<uikit::GLoader*>(obj))
        loader->SetURL(uikit::UIPackage::GetItemURL(langPackage, text));
    if (auto* button = dynamic_cast<uikit::GButton*>(obj))
        button->SetTitle(text);
}

void UIExtension::SetLang(uikit::GObject* obj, const std::string& packageName)
{
    langPackage = packageName;
    std::string key;
    if (!KeyOf(obj, key))
        return;
    ApplyText(obj, LanguageData::GetLocalization(key));
}

// The designer text of the key, checked to show every value it is filled with: a value the
// text does not show never reaches the player, which is the text's fault (logged).
namespace {
std::string FormatText(const std::string& key, size_t values)
{
    std::string text = LanguageData::GetLocalization(key);
    const auto shown = fmtx::ShownArgs(text);
    for (size_t i = 0; i < values; ++i)
        if (!std::binary_search(shown.begin(), shown.end(), i))
            Dbg::LogError(fmtx::Format("language text of \"{0}\" does not show {{{1}}}: {2}", key, static_cast<int64_t>(i), text));
    return text;
}
}  // namespace

void UIExtension::SetLangFormat(uikit::GObject* obj, const std::string& a)
{
    std::string key;
    if (KeyOf(obj, key))
        ApplyText(obj, fmtx::Format(FormatText(key, 1), a));
}

void UIExtension::SetLangFormat(uikit::GObject* obj, const std::string& a, const std::string& b)
{
    std::string key;
    if (KeyOf(obj, key))
        ApplyText(obj, fmtx::Format(FormatText(key, 2), a, b));
}

void UIExtension::SetLangFormat(uikit::GObject* obj, const std::string& a, const std::string& b, const std::string& c)
{
    std::string key;
    if (KeyOf(obj, key))
        ApplyText(obj, fmtx::Format(FormatText(key, 3), a, b, c));
}
