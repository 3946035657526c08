/*
 * Measures, fits, parses and draws the text of UI objects. A plain field keeps its content and
 * style; a new text drops the cached measure and applies the auto size again, which may resize and
 * move the field. Rich text adds styled runs parsed from square-bracket tags, and the input field
 * edits its content by whole code points and draws the uncommitted composition after it. Sizes
 * come from MeasureText, which asks the installed measurer or falls back to a rough estimate.
 */
#include <cmath>

#include "engine/text/Fonts.h"

#include "uikit/GComponent.h"
#include "uikit/GImage.h"
#include "uikit/GRoot.h"
#include "uikit/GText.h"
#include "uikit/package/PackageModel.h"

namespace uikit {

namespace {
TextMeasureFn measurer = nullptr;

// Code points of a UTF-8 text.
std::vector<uint32_t> Decode(const std::string& s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        int n = 1;
        // The lead byte gives the length of the sequence, and each following byte adds six bits:
        // E3 81 82 becomes 0x3042.
        if (c >= 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 2;
        }
        // A sequence cut off by the end of the text still gives one code point, made from the
        // bytes that are there.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

TextMetrics Estimate(const std::string& text, const TextStyle& style, float maxWidth)
{
    float lineW = 0, maxW = 0;
    int lines = 1;
    for (uint32_t cp : Decode(text)) {
        if (cp == '\n') {
            maxW = std::max(maxW, lineW);
            lineW = 0;
            ++lines;
            continue;
        }
        // Widths are shares of the font size: a full square from 0x2E80 up, where the CJK blocks
        // begin, less for spaces and other characters. At size 32, "ab" comes to about 35.8.
        float cw = cp >= 0x2E80 ? style.size : cp == ' ' ? style.size * 0.3f : style.size * 0.56f;
        if (style.bold)
            cw *= 1.05f;
        // Breaks before the character that would overflow, even inside a word. The lineW > 0 test
        // lets a character wider than the limit stay on its line instead of adding empty lines.
        if (maxWidth > 0 && !style.singleLine && lineW + cw > maxWidth && lineW > 0) {
            maxW = std::max(maxW, lineW);
            lineW = 0;
            ++lines;
        }
        lineW += cw;
    }
    maxW = std::max(maxW, lineW);
    // Leading goes between lines only: two lines at size 32 with leading 4 are 2 × 40 + 4 = 84
    // high.
    return {maxW, lines * style.size * 1.25f + (lines - 1) * style.leading};
}

HAlign ParseAlign(const std::string& s)
{
    return s == "center" ? HAlign::Center : s == "right" ? HAlign::Right : HAlign::Left;
}
VAlign ParseVAlign(const std::string& s)
{
    return s == "middle" ? VAlign::Middle : s == "bottom" ? VAlign::Bottom : VAlign::Top;
}
}  // namespace

void SetTextMeasurer(TextMeasureFn fn)
{
    measurer = fn;
}

// A maxWidth of zero or less means no wrapping in the estimate; callers here pass -1 for that.
TextMetrics MeasureText(const std::string& text, const TextStyle& style, float maxWidth)
{
    if (measurer)
        return measurer(text, style, maxWidth);
    return Estimate(text, style, maxWidth);
}

float ShrinkToFit(const std::string& text, const TextStyle& style, float w, float h)
{
    constexpr float smallest = 8;
    if (text.empty() || w <= 0)
        return style.size;
    if (style.singleLine) {
        // Width grows about in step with the size, so one division is enough: text 400 wide in a
        // box of 300 goes from size 32 to 24. The result has a floor of 8.
        const auto m = MeasureText(text, style, -1);
        return m.width > w && m.width > 0 ? std::max(smallest, style.size * w / m.width) : style.size;
    }
    // Wrapped: the largest size whose lines fit the box (a line's box may stick out a little).
    const auto fits = [&](float size) {
        TextStyle s = style;
        s.size = size;
        const auto m = MeasureText(text, s, w);
        return m.height <= h + 0.2f * size && m.width <= w + 1;
    };
    if (fits(style.size))
        return style.size;
    // Halves the range, with hi known not to fit and lo moved up to each size that does. From 32
    // down to 8 this takes seven steps. If no tried size fits, the result is 8, even though the
    // text may then stick out.
    float lo = smallest, hi = style.size;
    for (int i = 0; i < 10 && hi - lo > 0.25f; ++i) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

// --- GTextField ---

void GTextField::SetText(const std::string& t)
{
    // The same text again costs no measuring and causes no resize.
    if (t == content)
        return;
    content = t;
    // -1 marks the measure as stale; textWidth() takes it anew when next asked, unless
    // ApplyAutoSize has already filled it in.
    measuredW = measuredH = -1;
    ApplyAutoSize();
}

float GTextField::textWidth() const
{
    if (measuredW < 0) {
        // With both sides automatic the box follows the text, so its present width must not wrap
        // it.
        auto m = MeasureText(content, style, autoSize == AutoSize::Both ? -1 : w);
        measuredW = m.width;
        measuredH = m.height;
    }
    return measuredW;
}

float GTextField::ShownSize() const
{
    if (autoSize != AutoSize::Shrink)
        return style.size;
    // Fitting may measure the text many times and every draw asks for the size, so the result is
    // kept beside the inputs compared here and worked out again when one differs.
    if (fitted.w != w || fitted.h != h || fitted.base != style.size || fitted.singleLine != style.singleLine ||
        fitted.bold != style.bold || fitted.font != style.font || fitted.text != content) {
        fitted = {w, h, style.size, style.singleLine, style.bold, style.font, content, ShrinkToFit(content, style, w, h)};
    }
    return fitted.size;
}

float GTextField::textHeight() const
{
    // Called for its side effect: it fills measuredH together with the width.
    textWidth();
    return measuredH;
}

void GTextField::ApplyAutoSize()
{
    if (autoSize == AutoSize::Both) {
        auto m = MeasureText(content, style, -1);
        measuredW = m.width;
        measuredH = m.height;
        // An anchored pivot keeps its point; a plain one keeps the alignment side.
        float nw = std::ceil(m.width) + 4, nh = std::ceil(m.height);
        // Worked out before SetSize, while w is still the old width. A centred field at x 10 that
        // shrinks from 100 to 60 moves to 30; a right-aligned one moves to 50.
        float nx = px;
        if (!anchor && parent()) {
            if (style.align == HAlign::Center)
                nx = px + (w - nw) / 2;
            else if (style.align == HAlign::Right)
                nx = px + (w - nw);
        }
        SetSize(nw, nh);
        SetPosition(nx, py);
    } else if (autoSize == AutoSize::Height) {
        // The width is fixed here and wraps the text; only the height follows.
        auto m = MeasureText(content, style, w);
        SetSize(w, std::ceil(m.height));
    }
}

void GTextField::SetupBeforeAdd(const ObjectDesc& desc)
{
    GObject::SetupBeforeAdd(desc);
    const auto& a = desc.attrs;
    style.font = a.Get("font", GRoot::defaultFont);
    style.size = a.Float("fontSize", 32);
    style.color = ColorFromRgba(a.Color("color", 0x222222FF));
    style.bold = a.Bool("bold");
    style.stroke = ColorFromRgba(a.Color("stroke", 0));
    // A stroke colour given without a size gets a width of 3; without a stroke attribute the
    // default is 0.
    style.strokeSize = a.Float("strokeSize", a.Has("stroke") ? 3 : 0);
    style.shadow = ColorFromRgba(a.Color("shadow", 0));
    style.align = ParseAlign(a.Get("align", "left"));
    style.valign = ParseVAlign(a.Get("valign", "top"));
    style.singleLine = a.Bool("singleLine");
    style.leading = a.Float("leading", 4);
    auto as = a.Get("autoSize", "none");
    autoSize = as == "both" ? AutoSize::Both : as == "height" ? AutoSize::Height : as == "shrink" ? AutoSize::Shrink : AutoSize::None;
    // Comes last, because SetText measures with the style and the auto size read above.
    SetText(a.Get("text"));
}

void GTextField::DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const
{
    if (content.empty())
        return;
    TextStyle s = style;
    if (autoSize == AutoSize::Shrink)
        s.size = ShownSize();
    r.DrawText(m, {0, 0, w, h}, content, s, alpha, grayed);
}

// --- GRichTextField ---

std::vector<TextRun> GRichTextField::Parse(const std::string& markup, const TextStyle& base)
{
    std::vector<TextRun> runs;
    // The base style stays at the bottom and is not popped, so a stray closing tag changes
    // nothing. "a[b]c[/b]" gives the run "a" in the base style and "c" in bold.
    std::vector<TextStyle> stack{base};
    std::string cur;
    // Ends the current run in the style on top. It has to run before the stack changes, or text
    // already gathered would take the new style.
    auto flush = [&] {
        if (!cur.empty())
            runs.push_back({cur, stack.back()});
        cur.clear();
    };
    for (size_t i = 0; i < markup.size();) {
        if (markup[i] == '[') {
            auto close = markup.find(']', i);
            if (close != std::string::npos) {
                std::string tag = markup.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag.rfind("color=", 0) == 0) {
                    uint32_t c = 0;
                    std::string v = tag.substr(6);
                    if (pkg::ParseColor(v, c)) {
                        flush();
                        TextStyle s = stack.back();
                        s.color = ColorFromRgba(c);
                        stack.push_back(s);
                    } else {
                        known = false;
                    }
                } else if (tag.rfind("size=", 0) == 0) {
                    float f = 0;
                    if (pkg::ParseFloat(tag.substr(5), f)) {
                        flush();
                        TextStyle s = stack.back();
                        s.size = f;
                        stack.push_back(s);
                    } else {
                        known = false;
                    }
                } else if (tag == "b") {
                    flush();
                    TextStyle s = stack.back();
                    s.bold = true;
                    stack.push_back(s);
                } else if (tag == "/color" || tag == "/size" || tag == "/b") {
                    // The three closing tags work alike: each one undoes the latest opening tag.
                    flush();
                    if (stack.size() > 1)
                        stack.pop_back();
                } else {
                    // An unknown tag, or one whose value does not parse, is kept as ordinary text,
                    // brackets included.
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        cur += markup[i++];
    }
    flush();
    return runs;
}

void GRichTextField::SetText(const std::string& t)
{
    // Parsed even when the text is the same, so the runs pick up a style changed since the last
    // call.
    parsed = Parse(t, style);
    GTextField::SetText(t);
}

std::string GRichTextField::plainText() const
{
    std::string out;
    for (auto& r : parsed)
        out += r.text;
    return out;
}

void GRichTextField::DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const
{
    // Parsed again for each draw, so the runs carry the present style; the stored runs only tell
    // whether there is anything to draw.
    if (!parsed.empty())
        r.DrawRichText(m, {0, 0, w, h}, Parse(content, style), style, alpha, grayed);
}

// --- GTextInput ---

bool GTextInput::focused() const
{
    return GRoot::Instance().focusedInput() == this;
}

void GTextInput::RequestFocus()
{
    GRoot::Instance().SetFocus(this);
}

void GTextInput::OnPressUp(bool inside)
{
    // Focus comes with the release, so a finger that slides off the field does not gain it.
    if (inside)
        RequestFocus();
}

void GTextInput::InsertText(const std::string& utf8)
{
    std::string next = content + utf8;
    // The limit counts code points, not bytes, and zero means none. Text that would go over it is
    // refused whole, not cut, and onChanged stays silent.
    if (maxLength > 0) {
        auto cps = Decode(next);
        if (static_cast<int>(cps.size()) > maxLength)
            return;
    }
    composition.clear();
    SetText(next);
    onChanged.Call();
}

void GTextInput::Backspace()
{
    if (content.empty())
        return;
    // Steps back over UTF-8 continuation bytes to the lead byte, so a whole character goes. For
    // the bytes 61 E3 81 82, i moves from 3 to 1 and "a" is left.
    size_t i = content.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(content[i]) & 0xC0) == 0x80)
        --i;
    SetText(content.substr(0, i));
    onChanged.Call();
}

void GTextInput::SetupBeforeAdd(const ObjectDesc& desc)
{
    GTextField::SetupBeforeAdd(desc);
    const auto& a = desc.attrs;
    promptText = a.Get("prompt");
    maxLength = a.Int("maxLength", 0);
    password = a.Bool("password");
    keyboardType = a.Get("keyboard");
    // Set after the base call, which reads singleLine from the package: an input has one line
    // whatever the package says.
    style.singleLine = true;
}

void GTextInput::DrawSelf(Renderer2D& r, const Affine& m, float alpha, bool grayed) const
{
    std::string shown = content;
    // One star per code point, so a character of several bytes counts once.
    if (password)
        shown = std::string(Decode(content).size(), '*');
    shown += composition;
    // The prompt gives way as soon as a composition starts, before any text is committed.
    if (shown.empty() && !promptText.empty()) {
        TextStyle s = style;
        s.color.a *= 0.45f;
        r.DrawText(m, {0, 0, w, h}, promptText, s, alpha, grayed);
    } else {
        // What the player typed is drawn in the face of its own script (a Korean name in a
        // Japanese game still gets Korean glyphs).
        TextStyle s = style;
        if (!password)
            s.font = engine::Fonts::FontForScript(engine::Fonts::Has(style.font) ? style.font : "FONT", shown);
        r.DrawText(m, {0, 0, w, h}, shown, s, alpha, grayed);
    }
    if (focused()) {
        // A caret after the text.
        float tw = std::min(w - 2, MeasureText(shown, style, -1).width);
        // Centred text ends half its width past the middle: with w 200 and a text width of 80, the
        // caret's base is 140.
        float cx = style.align == HAlign::Center ? (w + tw) / 2 : style.align == HAlign::Right ? w : tw;
        ShapeStyle caret;
        caret.fill = style.color;
        float ch = style.size * 1.1f;
        float cy = style.valign == VAlign::Middle ? (h - ch) / 2 : style.valign == VAlign::Bottom ? h - ch : 0;
        r.DrawShape(m, {cx + 2, cy, 3, ch}, caret, alpha, grayed);
    }
}

}  // namespace uikit
