// Whether the texts fit their fields. A text is measured with the game's font at its field's
// own size, before any shrinking: it must not need more lines than the field's height holds,
// and in a single-line field (or as one unbreakable line) it must not be wider than the field.
// A wrapped field that shrinks to fit may fit at a size down to MinShrink of its own.
// Fields that grow with their text are never too small. Main thread (it measures with the
// font registry).
#pragma once

#include <string>
#include <vector>

namespace uikit {
class GObject;
class GTextField;
}  // namespace uikit

namespace textfit {

struct Misfit {
    std::string path;  // component/child/… of the field
    std::string text;
    std::string why;   // "3 lines, the field holds 2", "612 wide, the field 460"
};

// How far a wrapped text field that shrinks to fit may shrink its text and still fit.
inline constexpr float MinShrink = 0.8f;

// Why the text does not fit the field, or "" when it does.
std::string Check(const uikit::GTextField& field, const std::string& text);

// Every visible plain text field with a text under the object, as it is shown now.
void CheckShown(const uikit::GObject& root, const std::string& path, std::vector<Misfit>& out);

// Every designed component of the loaded UI packages, each text field or button title that
// has a language key in the designer given that key's text in the current language (a single
// value filled with "120", a pair with "10" and "10").
std::vector<Misfit> CheckDesignedTexts();

// "path: "text" — why" lines.
std::string Describe(const Misfit& m);

}  // namespace textfit
