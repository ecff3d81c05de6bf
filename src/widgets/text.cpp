/*
 * Draws text labels and word-wrapped text blocks with the device fonts, and turns pointer input on
 * a label into events. A label's text passes through Layout when it is set, which inserts forced
 * breaks and splits off the name; measuring and drawing then work on that stored result. Mouse
 * moves keep the hovered flag that Render uses to pick the colour, and mouse buttons fire the
 * click event or flip the toggle. A text block instead keeps its text as loaded and applies its
 * replacements to a copy at each draw. Without a font manager, measures give 0 and nothing is
 * drawn.
 */
#include "widgets/text.h"

#include "base/string_utils.h"
#include "d3dx9.h"
#include "engine/dx/font_manager.h"
#include "widgets/group.h"
#include "widgets/input_objects.h"
#include "widgets/ui_events.h"
#include "widgets/widget_device_objects.h"
#include "win32_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace UI {

namespace {

// The -1 stands for "no font" and is also the value a font member starts with.
int DefaultFont(int bold) {
    DXFont* fonts = GetGameCoreFont();
    return fonts ? fonts->GetFontIndex("Tahoma", 14, 0, 0, bold) : -1;
}

int FontIndex(const char* face, int fontHeight, int fontWidth, int italic, int bold) {
    DXFont* fonts = GetGameCoreFont();
    return fonts && face ? fonts->GetFontIndex(face, fontHeight, fontWidth, italic, bold) : -1;
}

// The length is in bytes, not characters, so a multi-byte character must be passed whole.
int MeasureWidth(int font, const char* text, size_t length) {
    DXFont* fonts = GetGameCoreFont();
    return fonts ? fonts->GetTextWidth(font, text, static_cast<int>(length)) : 0;
}

// Bytes of the character that starts at i (a UTF-8 sequence is one character; a broken one counts
// its lead byte alone).
size_t CharacterLength(const std::string& text, size_t i) {
    const size_t n = GetUtf8Char(text, i).size();
    // Never 0, because Layout advances by this length and would otherwise loop for ever on a
    // broken byte.
    return n ? n : 1;
}

// Holds what stays the same during one Render call, so that shadow, outline and face differ only
// in offset and colour.
struct Painter {
    DXFont* fonts;
    int font;
    uint32_t format;
    RECT rect;

    void Draw(const std::string& text, int dx, int dy, uint32_t colour) const {
        if (!fonts) return;
        // The whole rectangle moves, not just its corner, so centred and right-aligned copies
        // shift by the same amount as left-aligned ones.
        RECT r{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
        fonts->DrawString(font, r, text, format, colour);
    }
    // The four one-pixel moves: right, down, left, up.
    void Outline(const std::string& text, int dx, int dy, uint32_t colour) const {
        Draw(text, dx + 1, dy, colour);
        Draw(text, dx, dy + 1, colour);
        Draw(text, dx - 1, dy, colour);
        Draw(text, dx, dy - 1, colour);
    }
};

} // namespace

Text::Text(const std::string& value, const Base::Rect& rect, int bold, uint32_t textColour)
    : Element(rect.x, rect.y, rect.width, rect.height), text(value), font(DefaultFont(bold)),
      colour(textColour) {
    // At this point wrapWidth and nameMode still have their defaults, so nothing is broken or
    // split. Set them after construction and then call SetText for them to take effect.
    Layout();
}

Text::Text(const Base::Rect& rect, int bold, uint32_t textColour)
    : Text(std::string(), rect, bold, textColour) {}

Text::Text(int x, int y, int width, int height) : Element(x, y, width, height), font(DefaultFont(0)) {}

// Does not lay the text out again: existing breaks and nameWidth keep the measures of the former
// font until the next SetText. Choose the font first, then the text.
void Text::SetFont(const char* face, int fontHeight, int fontWidth, int italic, int bold,
                   uint32_t textColour) {
    font = FontIndex(face, fontHeight, fontWidth, italic, bold);
    colour = textColour;
}

void Text::SetText(const std::string& value) {
    text = value;
    Layout();
}

// Works in place: the broken text replaces the original and the name is cut out of it. A second
// run would start from that result and lose the name, so in name mode give the full text again
// through SetText.
void Text::Layout() {
    name.clear();
    if (wrapWidth > 0) {
        std::string out;
        out.reserve(text.size() + text.size() / 8);
        int running = 0;
        int lineCharacters = 0; // characters placed since the last inserted break
        // Breaks fall between characters, not words. With a wrap width of 100 and characters 30
        // wide, three make 90; the fourth would make 120, so it starts a new line. Reaching the
        // width exactly also breaks.
        for (size_t i = 0; i < text.size();) {
            const size_t n = CharacterLength(text, i);
            const int w = MeasureWidth(font, text.data() + i, n);
            // A character wider than the whole line still gets a line of its own, or the break
            // would be inserted before it again and again.
            if (running + w >= wrapWidth && lineCharacters > 0) {
                out += '\n';
                running = 0;
                lineCharacters = 0;
                continue; // the same character, measured again as the first of the new line
            }
            running += w;
            ++lineCharacters;
            out.append(text, i, n);
            i += n;
        }
        text = std::move(out);
    }
    // Splitting after the breaks lets the name count towards the width of the first line. "Ann:
    // hi" becomes the name "Ann:" and the text " hi".
    if (nameMode) {
        const size_t colon = text.find(':');
        // Without a colon the name stays empty, and Render then draws nothing in name mode unless
        // the label is disabled.
        if (colon == std::string::npos) return;
        name = text.substr(0, colon + 1);
        text.erase(0, colon + 1);
        nameWidth = MeasureWidth(font, name.data(), name.size());
    }
}

// Counts the breaks stored in the text, so a trailing one adds an empty line: "a\n" gives 2. Lines
// wrapped by the wordBreak format while drawing are not counted.
int Text::GetLineCount() const {
    if (text.empty()) return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

int Text::GetLineHeight() const {
    DXFont* fonts = GetGameCoreFont();
    return fonts ? fonts->GetFontHeight(font) : 0;
}

int Text::GetTextHeight() const {
    DXFont* fonts = GetGameCoreFont();
    if (!fonts) return 0;
    const RECT r{x, y, x + width, y + height};
    return fonts->GetTextHeight(font, GetFormat(), text.c_str(), r);
}

// In name mode this is the width of the first line only, with the name added, since the name was
// cut from text.
int Text::GetTextWidth() const {
    if (!nameMode) return MeasureWidth(font, text.data(), text.size());
    // With no break in the text, find returns npos and the minimum turns it into the full length.
    const size_t end = std::min(text.find('\n'), text.size());
    return MeasureWidth(font, text.data(), end) + nameWidth;
}

// Left and top need no bit, as they are zero in Win32. DT_SINGLELINE makes Win32 ignore line
// breaks, so a wrapped label needs multiLine; name mode escapes this by drawing its lines one at a
// time.
uint32_t Text::GetFormat() const {
    uint32_t format = DT_EXPANDTABS;
    if (horizontalAlign == 1) format |= DT_CENTER;
    if (horizontalAlign == 2) format |= DT_RIGHT;
    if (verticalAlign == 1) format |= DT_VCENTER;
    if (verticalAlign == 2) format |= DT_BOTTOM;
    if (!multiLine) format |= DT_SINGLELINE;
    if (wordBreak) format |= DT_WORDBREAK;
    if (noClip) format |= DT_NOCLIP;
    return format;
}

void Text::Render(int parentX, int parentY, int, int, int, int) {
    if (!visible) return;
    const int left = parentX + GetX(), top = parentY + GetY();
    const Painter paint{GetGameCoreFont(), font, GetFormat(), RECT{left, top, left + width, top + height}};
    // Disabled wins over hover, and a hover colour of 0 means the label has none.
    const uint32_t c = hovered && !disabled && hoverColour != 0 ? hoverColour : colour;
    // All ones is taken as "not set", so opaque white cannot be chosen as a shadow colour.
    const uint32_t shade = shadowColour == 0xFFFFFFFF ? kDefaultShadowColour : shadowColour;
    const int offset = shadowOffset;

    if (nameMode) {
        if (disabled) {
            paint.Draw(name + text, 0, 0, kDisabledColour);
            return;
        }
        if (name.empty()) return;
        const std::vector<std::string> lines = SplitString(text, '\n');
        const std::string first = lines.empty() ? std::string() : lines[0];
        // Shadow or outline goes down before the faces so that it lies beneath them; a label with
        // both set gets the shadow alone.
        if (shadow) {
            paint.Draw(name, offset, offset, shade);
            paint.Draw(first, nameWidth + offset, offset, shade);
        } else if (outlineColour != 0) {
            paint.Outline(name, 0, 0, outlineColour);
            paint.Outline(first, nameWidth, 0, outlineColour);
        }
        paint.Draw(name, 0, 0, nameColour);
        paint.Draw(first, nameWidth, 0, c);
        const int lineHeight = GetLineHeight();
        // Only the first line starts after the name. The others return to the left edge, each one
        // line height lower: with a height of 16, at 16, 32 and so on.
        for (size_t k = 1; k < lines.size(); ++k) {
            const int down = static_cast<int>(k) * lineHeight;
            if (shadow)
                paint.Draw(lines[k], offset, down + offset, shade);
            else if (outlineColour != 0)
                paint.Outline(lines[k], 0, down, outlineColour);
            paint.Draw(lines[k], 0, down, c);
        }
        return;
    }
    if (disabled) {
        paint.Draw(text, 0, 0, kDisabledColour);
        return;
    }
    if (shadow)
        paint.Draw(text, offset, offset, shade);
    else if (outlineColour != 0)
        paint.Outline(text, 0, 0, outlineColour);
    paint.Draw(text, 0, 0, c);
}

bool Text::HitTest(const CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                   int cutY) const {
    // The clickable area ends where the parent does: a label at x = 80 and 50 wide in a parent 100
    // wide can be hit on its first 20 pixels only.
    const int w = clipToParent ? std::min(width, clipWidth - x) : width;
    const int h = clipToParent ? std::min(height, clipHeight - y) : height;
    return PointerInLeaf(mouse, parentX + x, parentY + y, w, h, cutX, cutY);
}

int Text::OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                        int cutY) {
    if (!visible || disabled || !mouse || mouse->kind != triggerKind) return 0;
    if (!HitTest(mouse, parentX, parentY, clipWidth, clipHeight, cutX, cutY)) return 0;
    // A toggle label takes the click even with no click event set. The toggle comes before the
    // event, so a handler runs after the change.
    if (toggle) {
        ToggleMember(group.get(), selected, GetID());
        UIEventRegistry::Fire(clickEvent);
        return 1;
    }
    // A plain label with no event returns 0, leaving the click unhandled.
    if (clickEvent == -1) return 0;
    UIEventRegistry::Fire(clickEvent);
    return 1;
}

void Text::OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                       int cutY) {
    if (!visible || disabled || !mouse) return;
    const int was = hovered;
    hovered = HitTest(mouse, parentX, parentY, clipWidth, clipHeight, cutX, cutY) ? 1 : 0;
    // Fires on entering only, not on each move within the label, which is why the former state is
    // saved above.
    if (!was && hovered && hoverEvent != -1) UIEventRegistry::Fire(hoverEvent);
}

TextWindow::TextWindow(int x, int y, int width, int height) : Element(x, y, width, height) {}

void TextWindow::SetFont(const char* face, int fontHeight, int fontWidth, int italic, int bold,
                         uint32_t textColour) {
    font = FontIndex(face, fontHeight, fontWidth, italic, bold);
    colour = textColour;
}

// The old text is dropped first, so a failed open leaves an empty block rather than the previous
// file.
void TextWindow::LoadFile(const char* path) {
    text.clear();
    FILE* f = path ? win_fopen(path, "rb") : nullptr;
    if (!f) return;
    std::vector<char> buffer(kFileLimit);
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    // The search for a zero byte is bounded by the bytes read, because a full buffer has no
    // terminator.
    text.assign(buffer.data(), strnlen(buffer.data(), n));
}

// A known key keeps its place and changes only its value. The place matters, since GetDisplayText
// applies the pairs in this order.
void TextWindow::SetReplacement(const std::string& key, const std::string& value) {
    for (auto& pair : replacements) {
        if (pair.first == key) {
            pair.second = value;
            return;
        }
    }
    replacements.emplace_back(key, value);
}

int TextWindow::GetTextHeight() const {
    DXFont* fonts = GetGameCoreFont();
    if (!fonts) return 0;
    return fonts->GetWrappedTextHeight(font, text.c_str(), RECT{0, 0, width, height});
}

std::string TextWindow::GetDisplayText() const {
    std::string shown = text;
    // Each pair works on the result of those before it: with A to B and then B to C, the text "A"
    // is shown as "C".
    for (const auto& [key, value] : replacements) {
        const size_t at = shown.find(key);
        if (at != std::string::npos) shown.replace(at, key.size(), value);
    }
    return shown;
}

// Drops the replacements only; the text and the font remain.
void TextWindow::Release() {
    replacements.clear();
}

void TextWindow::Render(int parentX, int parentY, int, int, int, int) {
    DXFont* fonts = GetGameCoreFont();
    if (!fonts) return;
    const std::string shown = GetDisplayText();
    const int left = parentX + x, top = parentY + y;
    fonts->DrawText(font, RECT{left, top, left + width, top + height}, shown.c_str(),
                    static_cast<int>(shown.size()), DT_WORDBREAK, colour);
}

} // namespace UI
