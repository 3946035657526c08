// The font registry and text measuring. Fonts are registered by name ("FONT" is the game's
// font: Noto Sans CJK, which covers Latin, Cyrillic, Chinese, Japanese and Korean) and opened
// per size on demand. Main thread only; Fonts::Shutdown closes everything (tests, exit).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/text/TextStyle.h"

struct _TTF_Font;

namespace engine {

// The faces of a CJK font collection: one character, drawn as each writing tradition draws it
// (a Japanese reader sees a Chinese glyph shape as foreign). Latin and Cyrillic look the same in all.
enum class CjkFace : int { SimplifiedChinese = 0, Japanese = 1, Korean = 2, TraditionalChinese = 3 };

struct TextLine {
    std::string text;
    float width = 0;  // pixels at the size it was laid out at (outline excluded)
};

class Fonts {
public:
    // Registers (or replaces) a font file under a name; faceIndex picks a face of a collection.
    static void Register(const std::string& name, const std::string& path, int faceIndex = 0);
    // True when the name is registered (the default "FONT" registers itself when it can be found).
    static bool Has(const std::string& name);
    // Where "FONT" is looked for, first hit wins: $VOSSIK_FONT, <resources>/Fonts/FONT.ttc,
    // then the system's Noto Sans CJK.
    static std::string DefaultFontPath();

    // The face a collection font registered without a face of its own draws ("FONT" found by
    // itself): the caller passes its language's. Simplified Chinese until set.
    static void SetFace(CjkFace face);
    static CjkFace Face();
    // Changes whenever a name starts drawing other glyphs (SetFace, Register); caches of drawn
    // text compare it.
    static unsigned Generation();
    // The face a text's own script needs: kana → Japanese, Hangul → Korean, anything else
    // `otherwise` (Han characters alone do not tell the languages apart).
    static CjkFace FaceOfScript(const std::string& utf8, CjkFace otherwise);
    // The font to draw a text someone typed with: `name` in the face of the text's script
    // ("FONT" → "FONT/ja" for kana under a Chinese face), else `name` itself.
    static std::string FontForScript(const std::string& name, const std::string& utf8);

    // An open font of that name, pixel size and style, or nullptr (logged once) when it cannot
    // be opened. A damaged "FONT" falls back to a system font (logged). Owned by the registry.
    // Valid until Trim or Shutdown, or until kMaxOpen − 1 other fonts have been asked for.
    static _TTF_Font* Get(const std::string& name, int pixelSize, bool bold, bool italic, bool underline,
                          int outline = 0);
    // Fonts kept open at most; the least recently used are closed first.
    static constexpr size_t kMaxOpen = 16;
    // Closes the least recently used open fonts past maxOpen (between uses: the renderer calls it
    // at the start of a frame, measuring before it opens its one font).
    static void Trim(size_t maxOpen = kMaxOpen);
    static void Shutdown();
};

// Breaks text into lines: at '\n', and where a line would pass wrapWidth (> 0) at a space or
// between Chinese or Japanese characters (Korean breaks at spaces; a word wider than the width is
// broken between characters).
std::vector<TextLine> LayoutLines(_TTF_Font* font, const std::string& utf8, float wrapWidth);

// Size of the text block at the style's size (outline included). Works without a renderer.
TextMetrics MeasureText(const std::string& utf8, const TextStyle& style);

}  // namespace engine
