// Text objects: a text field (one style), a rich text field (markup [color=#rrggbb]…[/color],
// [size=n]…[/size], [b]…[/b]) and a text input that takes typed text and the platform's
// composed (IME) text while it has the focus.
#pragma once

#include <vector>

#include "uikit/GObject.h"

namespace uikit {

enum class AutoSize : int { None = 0, Both = 1, Height = 2, Shrink = 3 };

class GTextField : public GObject {
public:
    ObjectKind Kind() const override { return ObjectKind::Text; }
    std::string text() const override { return content; }
    void SetText(const std::string& t) override;
    engine::Color color() const override { return style.color; }
    void SetColor(engine::Color c) override { style.color = c; }
    TextStyle style;
    AutoSize autoSize = AutoSize::None;
    // The laid-out text's width and height (measured).
    float textWidth() const;
    float textHeight() const;
    // The font size the text is drawn at: the style's, or for a shrinking field the largest one
    // at which the text fits (one line in a single-line field, the wrapped lines otherwise).
    float ShownSize() const;
    void SetupBeforeAdd(const ObjectDesc& desc) override;
    void DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const override;

protected:
    void ApplyAutoSize();
    std::string content;
    mutable float measuredW = -1, measuredH = -1;

private:
    struct Fitted {
        float w = -1, h = -1, base = -1;
        bool singleLine = false, bold = false;
        std::string font, text;
        float size = 0;
    };
    mutable Fitted fitted;
};

class GRichTextField : public GTextField {
public:
    ObjectKind Kind() const override { return ObjectKind::RichText; }
    void SetText(const std::string& t) override;
    const std::vector<TextRun>& runs() const { return parsed; }
    // The text without markup.
    std::string plainText() const;
    void DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const override;
    static std::vector<TextRun> Parse(const std::string& markup, const TextStyle& base);

private:
    std::vector<TextRun> parsed;
};

class GTextInput : public GTextField {
public:
    ObjectKind Kind() const override { return ObjectKind::Input; }
    std::string promptText;
    int maxLength = 0;  // 0: unlimited (counted in characters)
    bool password = false;
    std::string keyboardType;

    bool focused() const;
    void RequestFocus();
    // Text from the platform: typed characters, composed IME text, a backspace.
    void InsertText(const std::string& utf8);
    void SetComposition(const std::string& utf8) { composition = utf8; }
    const std::string& Composition() const { return composition; }
    void Backspace();
    EventListener onChanged;
    EventListener onSubmit;

    void SetupBeforeAdd(const ObjectDesc& desc) override;
    void DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const override;
    void OnPressUp(bool inside) override;

private:
    std::string composition;
};

}  // namespace uikit
