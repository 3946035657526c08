// How a text looks: font, size, colours, outline, alignment and line breaking.
// Sizes are in the units of the caller (design units for the UI).
#pragma once

#include <string>

#include "engine/Math.h"

namespace engine {

enum class TextAlign : int { Left = 0, Center = 1, Right = 2 };
enum class TextVAlign : int { Top = 0, Middle = 1, Bottom = 2 };

struct TextStyle {
    std::string font = "FONT";  // a name registered with Fonts (engine/text/Fonts.h)
    float size = 32.0f;         // the font's pixel height at scale 1
    Color color = Color::White();
    float outline = 0.0f;  // outline width; 0 draws none
    Color outlineColor = Color::Black();
    TextAlign align = TextAlign::Left;    // of lines within the text's box
    TextVAlign vAlign = TextVAlign::Top;  // of the text block within the box
    float lineSpacing = 0.0f;             // extra space between lines
    float wrapWidth = 0.0f;               // > 0: break lines wider than this (words, or CJK characters)
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const TextStyle&) const = default;
};

struct TextMetrics {
    Vec2 size;              // width of the widest line and height of the block (outline included)
    int lineCount = 0;
    float lineHeight = 0;   // the font's line height (without spacing)
};

}  // namespace engine
