/*
 * Finds UI texts that do not fit their fields by measuring them with the engine's fonts. CheckAt
 * tests one text at one size, and Check wraps it with the exemptions and the allowance for
 * shrinking fields. CheckShown and CheckDesignedTexts both use Walk to visit an object tree and
 * pass the text fields they pick to Check: the first takes the texts on display, the second the
 * localised texts put into freshly created components. Nothing here changes a field; the results
 * are returned as Misfit entries.
 */
#include "game/ui/TextFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/text/Fonts.h"
#include "game/infra/Format.h"
#include "game/localisation/LanguageData.h"
#include "game/ui/UIBindingRegistry.h"
#include "uikit/GButton.h"
#include "uikit/GComponent.h"
#include "uikit/GLoader.h"
#include "uikit/GText.h"
#include "uikit/UIPackage.h"

namespace textfit {

namespace {
bool Grows(const uikit::GTextField& f) { return f.autoSize == uikit::AutoSize::Both || f.autoSize == uikit::AutoSize::Height; }

void Walk(const uikit::GObject& o, const std::string& path, bool shownOnly,
          const std::function<void(const uikit::GObject&, const std::string&)>& visit)
{
    // A hidden object ends the walk for its whole subtree, so children of a hidden parent are not
    // visited either.
    if (shownOnly && !o.InternalVisible())
        return;
    visit(o, path);
    if (auto* c = dynamic_cast<const uikit::GComponent*>(&o))
        for (auto& ch : c->Children())
            Walk(*ch, path + "/" + ch->name, shownOnly, visit);
    // A loader's content is not among a component's children, so it needs its own step down.
    if (auto* l = dynamic_cast<const uikit::GLoader*>(&o))
        if (auto* lc = l->component())
            Walk(*lc, path + "/" + lc->name, shownOnly, visit);
}
}  // namespace

namespace {
std::string CheckAt(const uikit::GTextField& field, const std::string& text, float size)
{
    const uikit::TextStyle& s = field.style;
    engine::TextStyle e;
    e.font = engine::Fonts::Has(s.font) ? s.font : "FONT";
    e.size = size;
    e.bold = s.bold;
    e.outline = s.strokeSize > 0 && s.stroke.a > 0 ? s.strokeSize : 0;
    e.lineSpacing = s.leading;
    // Width 0 turns wrapping off, so a single-line text is measured at its full length.
    e.wrapWidth = s.singleLine ? 0 : field.width();
    const engine::TextMetrics m = engine::MeasureText(text, e);
    if (m.lineCount == 0 || m.lineHeight <= 0)
        return {};  // no font to measure with
    // The lines the height holds; a line's box may stick out a little (its ink is smaller).
    const int holds =
        std::max(1, static_cast<int>((field.height() + s.leading + 0.3f * m.lineHeight) / (m.lineHeight + s.leading)));
    // Stays empty as long as no test fails; the checks below use its first character as the sign
    // of a misfit.
    char why[160] = "";
    if (m.lineCount > holds)
        std::snprintf(why, sizeof why, "%d lines, the field holds %d", m.lineCount, holds);
    else if (m.size.x > field.width() + 1)
        std::snprintf(why, sizeof why, "%.0f wide, the field %.0f", m.size.x, field.width());
    // Words need a separate test only in wrapped fields; a single line has already been compared
    // with the width as a whole.
    if (*why || s.singleLine)
        return why;
    // A word wider than the field would be broken inside (scripts without spaces break anywhere).
    e.wrapWidth = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // In UTF-8, bytes from 0xE0 up start sequences of three or four bytes, as in Chinese,
        // Japanese and Korean. Latin and Cyrillic letters stay below, so "Größe" is tested as one
        // word and "背景" is not.
        const bool spaced = std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0xE0; });
        if (spaced && !word.empty()) {
            const float w = engine::MeasureText(word, e).size.x;
            if (w > field.width() + 1) {
                std::snprintf(why, sizeof why, "the word \"%s\" is %.0f wide, the field %.0f", word.c_str(), w,
                              field.width());
                return why;
            }
        }
        // Steps over the separator. Two spaces in a row give an empty word, which the test above
        // skips.
        start = end + 1;
    }
    return {};
}
}  // namespace

std::string Check(const uikit::GTextField& field, const std::string& text)
{
    if (text.empty() || Grows(field) || field.width() <= 0 || field.height() <= 0)
        return {};
    const float size = field.style.size;
    // The reason at full size is the one reported, even if the smaller sizes fail for another
    // reason.
    std::string why = CheckAt(field, text, size);
    if (why.empty() || field.autoSize != uikit::AutoSize::Shrink || field.style.singleLine)
        return why;
    // A wrapped field that shrinks fits when its lines fit at a size still read as the same
    // text style: down to a fifth smaller.
    for (float f = 0.95f; f >= MinShrink - 0.001f; f -= 0.05f)
        if (CheckAt(field, text, size * f).empty())
            return {};
    // Reached only when the sizes at 95, 90, 85 and 80% have all failed. The 0.001 in the loop
    // keeps the 80% step in despite float rounding from the repeated subtraction.
    return why + " (and still at " + std::to_string(static_cast<int>(MinShrink * 100)) + "%)";
}

void CheckShown(const uikit::GObject& root, const std::string& path, std::vector<Misfit>& out)
{
    Walk(root, path, true, [&](const uikit::GObject& o, const std::string& p) {
        // Only the object's own opacity counts here, not that of its parents.
        if (o.Kind() != uikit::ObjectKind::Text || o.alpha() <= 0.01f)
            return;
        const auto& f = static_cast<const uikit::GTextField&>(o);
        if (std::string why = Check(f, f.text()); !why.empty())
            out.push_back({p, f.text(), why});
    });
}

std::vector<Misfit> CheckDesignedTexts()
{
    std::vector<Misfit> out;
    for (const auto& cls : uibind::ComponentClasses()) {
        if (!uikit::UIPackage::GetByName(cls.package))
            continue;
        auto com = cls.createInstance();
        // Hidden objects are visited too, since a component starts on its default pages and other
        // pages may show them. Taking off the four characters of "GUI_" turns "GUI_GameStage" into
        // "GameStage" in the path.
        Walk(*com, cls.package + "/" + cls.className.substr(4), false, [&](const uikit::GObject& o, const std::string& p) {
            if (o.data.empty())
                return;
            const uikit::GTextField* field = nullptr;
            if (o.Kind() == uikit::ObjectKind::Text)
                field = static_cast<const uikit::GTextField*>(&o);
            else if (auto* b = dynamic_cast<const uikit::GButton*>(&o))
                field = dynamic_cast<const uikit::GTextField*>(b->GetTextField());
            if (!field)
                return;
            // A value alone is a level, a percent or a count (up to 120); a pair counts claims or tries.
            const std::string t = LanguageData::GetLocalization(o.data);
            // Leaving out the closing brace lets "{1}" and "{1:f0}" both match. "Lv.{0}" is thus
            // measured as "Lv.120" and "{0}/{1}" as "10/10".
            const bool pair = t.find("{1") != std::string::npos;
            const std::string text = pair ? fmtx::Format(t, "10", "10", "10") : fmtx::Format(t, "120");
            if (std::string why = Check(*field, text); !why.empty())
                out.push_back({p, text, why});
        });
    }
    return out;
}

std::string Describe(const Misfit& m) { return m.path + ": \"" + m.text + "\" — " + m.why; }

}  // namespace textfit
