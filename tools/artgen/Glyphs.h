// Pictures and letters from font files through FreeType: colour emoji from a bitmap colour font
// at its fixed strike (then scaled), and plain text in a chosen colour for logos and labels.
// One GlyphSource per thread: FreeType faces are not shared across threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Raster.h"

namespace artgen {

class GlyphSource {
public:
    // Throws std::runtime_error naming the font when it cannot be opened.
    GlyphSource(const std::string& emojiFont, const std::string& textFont);
    ~GlyphSource();
    GlyphSource(const GlyphSource&) = delete;
    GlyphSource& operator=(const GlyphSource&) = delete;

    bool HasEmoji(uint32_t codePoint) const;
    // The emoji scaled so its larger side is `size` pixels, tightly cropped to its visible
    // pixels. Throws std::runtime_error when the font lacks the code point.
    Image Emoji(uint32_t codePoint, int size) const;
    // One line of text at `pixelSize`, tightly cropped, in `color`.
    Image Text(const std::string& utf8, int pixelSize, Color color) const;

private:
    struct Faces;
    std::unique_ptr<Faces> faces;
};

// Emoji code points are written in recipes as "U+1F34E" or as the character itself.
uint32_t ParseCodePoint(const std::string& text);

}  // namespace artgen
