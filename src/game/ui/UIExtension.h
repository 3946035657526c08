// Localised texts into UI objects: the designer puts a localisation key in an object's user
// data; SetLang applies its text (to a text field, text input or rich text, a button's title,
// or — as an item name of the package last given — a loader's URL). Static; main thread only.
#pragma once

#include <string>

#include "uikit/GObject.h"

class UIExtension {
public:
    static void SetLang(uikit::GObject* obj, const std::string& packageName);
    static void SetLangFormat(uikit::GObject* obj, const std::string& a);
    static void SetLangFormat(uikit::GObject* obj, const std::string& a, const std::string& b);
    static void SetLangFormat(uikit::GObject* obj, const std::string& a, const std::string& b, const std::string& c);
    // Puts text into obj by the kind rules above.
    static void ApplyText(uikit::GObject* obj, const std::string& text);
    static const std::string& LangPackage() { return langPackage; }

private:
    static bool KeyOf(uikit::GObject* obj, std::string& key);
    static inline std::string langPackage;
};
