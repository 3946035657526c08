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

    // An open font of that name, pixel size and style, or nullptr (logged once) when it cannot
    // be opened. A damaged "FONT" falls back to a system font (logged). Owned by the registry.
    // Valid until Trim or Shutdown.
    static _TTF_Font* Get(const std::string& name, int pixelSize, bool bold, bool italic, bool underline,
                          int outline = 0);
    // Closes the open fonts when more than maxOpen are open (between uses: the renderer calls it
    // at the start of a frame, measuring before it opens its one font).
    static void Trim(size_t maxOpen = 64);
    static void Shutdown();
};

// Breaks text into lines: at '\n', and where a line would pass wrapWidth (> 0) at a space or
// between CJK characters (a word wider than the width is broken between characters).
std::vector<TextLine> LayoutLines(_TTF_Font* font, const std::string& utf8, float wrapWidth);

// Size of the text block at the style's size (outline included). Works without a renderer.
TextMetrics MeasureText(const std::string& utf8, const TextStyle& style);

}  // namespace engine
