#include "widgets/input_field.h"

#include "base/string_utils.h"
#include "d3dx9.h"
#include "engine/draw_2d.h"
#include "engine/dx/font_manager.h"
#include "engine/dx/graphics_device.h"
#include "widgets/format_literal.h"
#include "widgets/group.h"
#include "widgets/input_objects.h"
#include "widgets/ui_events.h"
#include "win32.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace UI {

namespace {

constexpr int KEY_SHIFT = 16, KEY_CONTROL = 17, KEY_ESCAPE = 27;
constexpr int KEY_RETURN = 13, KEY_PAGE_UP = 33, KEY_PAGE_DOWN = 34, KEY_END = 35, KEY_HOME = 36;
constexpr int KEY_LEFT = 37, KEY_RIGHT = 39, KEY_DELETE = 46;
constexpr int CHAR_BACKSPACE = 8, CHAR_TAB = 9, CHAR_BLANK = 32, CHAR_DELETE = 127;
constexpr int CARET_MARGIN = 10; // pixels the caret keeps from the right edge of a scrolled text
constexpr int TEXT_INSET = 2;    // pixels between the left edge and a left-aligned text
constexpr int SELECTION_HEIGHT = 14;

size_t SequenceLength(const std::string& text, size_t at) {
    const size_t n = GetUtf8Char(text, at).size();
    return n ? n : 1;
}

// Bytes a UTF-8 character with this lead byte takes; 0 for a byte that cannot lead one.
int LeadLength(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

bool AllDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string FormatNumber(int value) {
    char buffer[16];
    FormatInto<int>(buffer, sizeof buffer, "%d", value);
    return buffer;
}

DXFont* Fonts() {
    return GetGameCoreFont();
}

} // namespace

InputField::InputField(int x, int y, int width, int height) : Element(x, y, width, height) {}

// Mend: C's conversion has no defined result for a number beyond the int32 range (a pasted
// "99999999999" would read as an arbitrary value); such a number reads as the nearest int32.
int InputField::ReadNumber(const std::string& value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    int64_t result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        result = result * 10 + (value[i] - '0');
        if (result > int64_t(INT32_MAX) + 1) break;
    }
    if (negative) result = -result;
    return static_cast<int>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

void InputField::SetFont(const char* face, int height, int fontWidth, int italic, int bold, uint32_t colour) {
    DXFont* fonts = Fonts();
    font = fonts && face ? fonts->GetFontIndex(face, height, fontWidth, italic, bold) : -1;
    fontHeight = height;
    textColour = colour;
}

void InputField::SetNumeric(int on, int minimumValue, int maximumValue) {
    numeric = on;
    minimum = minimumValue;
    maximum = maximumValue;
    SetText(FormatNumber(minimumValue));
}

void InputField::SetText(const std::string& value) {
    text = value;
    ClampCaret();
}

std::string InputField::GetText() const {
    if (numeric && (text.empty() || ReadNumber(text) == 0)) return "0";
    return text;
}

void InputField::Clear() {
    text.clear();
    caret = 0;
    selection = 0;
}

std::vector<size_t> InputField::Starts() const {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i += SequenceLength(text, i))
        starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

int InputField::GetCharacterCount() const {
    return static_cast<int>(Starts().size()) - 1;
}

std::string InputField::Characters(int first, int count) const {
    const std::vector<size_t> starts = Starts();
    const int total = static_cast<int>(starts.size()) - 1;
    first = std::clamp(first, 0, total);
    const int last = std::clamp(first + count, first, total);
    return text.substr(starts[first], starts[last] - starts[first]);
}

void InputField::EraseCharacters(int first, int count) {
    const std::vector<size_t> starts = Starts();
    const int total = static_cast<int>(starts.size()) - 1;
    first = std::clamp(first, 0, total);
    const int last = std::clamp(first + count, first, total);
    text.erase(starts[first], starts[last] - starts[first]);
}

void InputField::ClampCaret() {
    caret = std::clamp(caret, 0, GetCharacterCount());
}

int InputField::MeasureCharacters(int first, int count) const {
    DXFont* fonts = Fonts();
    if (!fonts || count <= 0) return 0;
    const std::string piece = Characters(first, count);
    return fonts->GetTextWidth(font, piece.data(), static_cast<int>(piece.size()));
}

int InputField::CharacterHeight(int index) const {
    DXFont* fonts = Fonts();
    if (!fonts) return 0;
    return fonts->GetWrappedTextHeight(font, Characters(index, 1).c_str(), RECT{0, 0, width, height});
}

// Mend: the text is placed by its measured width rather than by the device's centring or right
// alignment: the caret, the click walk and the Ctrl+A shading all start from this one offset, so
// in a centred field (the input box's) they stay on the characters instead of at the field's left
// edge, where the caret would be drawn and clicks would be measured away from the text.
int InputField::TextOffset() const {
    const int before = MeasureCharacters(0, caret);
    const int whole = MeasureCharacters(0, GetCharacterCount());
    // A text wider than the field is drawn from the left and scrolls to keep the caret in view.
    const int align = whole <= width - 2 * TEXT_INSET ? horizontalAlign : 0;
    if (before > width) return width - before - CARET_MARGIN + (align == 0 ? TEXT_INSET : 0);
    if (align == 1) return (width - whole) / 2;
    if (align == 2) return width - whole;
    return TEXT_INSET;
}

uint32_t InputField::VerticalFormat() const {
    uint32_t format = DT_EXPANDTABS | DT_NOCLIP;
    if (verticalAlign == 1) format |= DT_VCENTER;
    if (verticalAlign == 2) format |= DT_BOTTOM;
    return format;
}

void InputField::InsertText(std::string piece) {
    const int count = GetCharacterCount();
    if (count >= maxLength) return;
    piece.erase(std::remove(piece.begin(), piece.end(), '\n'), piece.end());
    piece.erase(std::remove(piece.begin(), piece.end(), '\r'), piece.end());
    if (numeric && !AllDigits(piece)) return;
    if (filter) {
        for (size_t i = 0; i < piece.size(); i += SequenceLength(piece, i))
            if (allowed.find(piece.substr(i, SequenceLength(piece, i))) == std::string::npos) return;
    }
    if (caret > count) return;
    // Cut to the room left, never inside a character.
    int pieceCount = 0;
    size_t cut = 0;
    while (cut < piece.size() && count + pieceCount < maxLength) {
        cut += SequenceLength(piece, cut);
        ++pieceCount;
    }
    piece.resize(std::min(cut, piece.size()));
    const size_t at = Starts()[caret];
    if (numeric) {
        // Mend: a paste is not held to the range, so a long number would stay in the field while
        // its value reads as another one; the value stays an int32: no more digits than the
        // largest one has, nor a larger value.
        std::string candidate = text;
        candidate.insert(at, piece);
        if (candidate.size() > size_t(MAX_NUMBER_DIGITS) ||
            (candidate.size() == size_t(MAX_NUMBER_DIGITS) && candidate > "2147483647"))
            return;
    }
    text.insert(at, piece);
    caret += pieceCount;
    // Mend: an empty piece (a paste of nothing, or of line ends only) is not kept: undo never
    // removes an empty piece, so it would stay last in the history and block every undo after it.
    if (!piece.empty()) history.push_back(piece);
}

void InputField::Undo() {
    if (history.empty()) return;
    const std::string& last = history.back();
    const size_t at = text.rfind(last);
    if (last.empty() || at == std::string::npos) return;
    text.erase(at, last.size());
    int removed = 0;
    for (size_t i = 0; i < last.size(); i += SequenceLength(last, i))
        ++removed;
    caret = std::max(0, caret - removed);
    ClampCaret();
    history.pop_back();
}

bool InputField::EraseSelection() {
    const int count = GetCharacterCount();
    if (selection > 0 && selection <= count) {
        EraseCharacters(anchor - 1, selection);
    } else if (selection < 0 && -selection <= count) {
        EraseCharacters(std::max(0, anchor + selection), -selection);
        caret = std::max(0, caret + selection);
    } else {
        return false;
    }
    selection = 0;
    ClampCaret();
    return true;
}

void InputField::Release() {
    ImageLoader::Release(background);
    history.clear();
    keyBindings.clear();
}

int InputField::OnChar(CKeyboard* keyboard) {
    if (!focused || !keyboard) return 0;
    const unsigned char c = static_cast<unsigned char>(keyboard->character);
    if (c == CHAR_BACKSPACE) {
        if (!EraseSelection() && caret > 0) {
            EraseCharacters(caret - 1, 1);
            --caret;
        }
        return 1;
    }
    if (c == CHAR_TAB) return 1;
    const bool control = keyboard->IsKeyDown(KEY_CONTROL) != 0;
    if (control && keyboard->IsKeyDown('V')) {
        InsertText(GetClipboardText());
        return 1;
    }
    if (control && keyboard->IsKeyDown('C')) {
        if (selection > 0) {
            SetClipboardText(Characters(anchor - 1, selection).c_str());
        } else if (selection < 0) {
            SetClipboardText(Characters(std::max(0, anchor + selection), -selection).c_str());
            caret = std::max(0, caret + selection);
        }
        selection = 0;
        return 1;
    }
    if (keyboard->IsKeyDown(KEY_SHIFT) && keyboard->IsKeyDown(KEY_ESCAPE)) return 1;
    if (control && keyboard->IsKeyDown('Z')) {
        Undo();
        return 1;
    }
    if (control && keyboard->IsKeyDown('A')) {
        anchor = 1;
        selection = GetCharacterCount();
        caret = 0;
        DXFont* fonts = Fonts();
        const int textHeight =
            fonts ? fonts->GetWrappedTextHeight(font, text.c_str(), RECT{0, 0, width, height}) : 0;
        anchorRect = {TextOffset(), 2, MeasureCharacters(0, 1), textHeight};
        return 1;
    }
    if (c == CHAR_BLANK) {
        InsertText(" ");
        return 1;
    }
    // Mend: other control characters (Esc, the Ctrl combinations not taken above) would go into
    // the text as bytes no font draws, and into the name or amount the field hands on.
    if (c < CHAR_BLANK || c == CHAR_DELETE) return 1;
    if (c >= 0x80) {
        // One byte of a multi-byte character: gathered until the character is whole.
        if (pendingBytes_.empty() || LeadLength(c) != 0)
            pendingBytes_.assign(1, char(c));
        else
            pendingBytes_ += char(c);
        const int need = LeadLength(static_cast<unsigned char>(pendingBytes_[0]));
        if (need == 0) {
            pendingBytes_.clear();
            return 1;
        }
        if (static_cast<int>(pendingBytes_.size()) < need) return 1;
    } else {
        pendingBytes_.assign(1, char(c));
    }
    const std::string typed = std::move(pendingBytes_);
    pendingBytes_.clear();
    if (GetCharacterCount() >= maxLength) return 1;
    const int oldValue = ReadNumber(text);
    const std::string before = text;
    InsertText(typed);
    // Mend: only a character that went in is corrected: a refused letter in a field holding 0
    // would otherwise replace the number.
    // The three corrections are applied one after the other, so a 0 typed into a field holding 0
    // leaves "0" rather than an empty field.
    if (numeric && text != before) {
        const int value = ReadNumber(text);
        if (text.size() > 1 && value == 0) text.clear();
        if (oldValue == 0 && value < 10) text = typed;
        if (ReadNumber(text) > maximum) text = FormatNumber(maximum);
        // Mend: a replacement can leave the caret past the shortened text, where no later
        // insertion would go in (after "0" and "7" the field would take no further digit).
        ClampCaret();
    }
    return 1;
}

int InputField::OnKey(CKeyboard* keyboard) {
    if (!focused || !keyboard) return 0;
    if (keyboard->kind != CKeyboard::kKindKeyDown) return 1;
    const int code = keyboard->keyCode;
    for (const KeyBinding& binding : keyBindings) {
        if (binding.keyCode != code) continue;
        UIEventRegistry::Fire(binding.eventId);
        break;
    }
    if (code == KEY_RETURN) {
        focused = 0;
        selection = 0;
    }
    if (text.empty()) return 1;
    const int count = GetCharacterCount();
    switch (code) {
    case KEY_RIGHT:
        caret = std::min(caret + 1, count);
        break;
    case KEY_LEFT:
        caret = std::max(caret - 1, 0);
        break;
    case KEY_HOME:
    case KEY_PAGE_UP:
        caret = 0;
        break;
    case KEY_END:
    case KEY_PAGE_DOWN:
        caret = count;
        break;
    case KEY_DELETE:
        if (!EraseSelection() && caret > 0 && caret < count) EraseCharacters(caret, 1);
        break;
    default:
        break;
    }
    return 1;
}

int InputField::OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight,
                              int cutX, int cutY) {
    if (!visible || readOnly || !mouse) return 0;
    if (mouse->kind != 1) {
        selecting = 0;
        return 0;
    }
    anchorRect = {0, 0, 0, 0};
    anchor = 0;
    selection = 0;
    selecting = 0;
    const int left = parentX + GetX(), top = parentY + GetY();
    const int w = clipToParent ? std::min(width, clipWidth - GetX()) : width;
    const int h = clipToParent ? std::min(height, clipHeight - GetY()) : height;
    if (!Base::Rect{left + cutX, top + cutY, w, h}.Contains(Base::Point{mouse->x, mouse->y})) return 0;
    if (!focusable) return 1;
    if (!group) {
        focused = focused ? 0 : 1;
        return 1;
    }
    if (focused) {
        const int count = GetCharacterCount();
        int run = left + TextOffset();
        caret = anchor = count;
        for (int i = 0; i < count; ++i) {
            const Base::Rect box{run, top, MeasureCharacters(i, 1), CharacterHeight(i)};
            if (box.Contains(Base::Point{mouse->x, mouse->y})) {
                caret = i;
                anchor = i + 1;
                anchorRect = {run - left, 0, box.width, box.height};
                break;
            }
            run += box.width;
        }
        selecting = 1;
    } else {
        group->selectedId = GetID();
    }
    focused = 1;
    return 1;
}

void InputField::OnMouseMove(CMouse* mouse, int parentX, int, int, int, int, int) {
    if (!mouse || !selecting || anchor <= 0) return;
    const int d = mouse->x - (parentX + GetX() + anchorRect.x);
    const int count = GetCharacterCount();
    if (d >= 1) {
        int sum = 0;
        selection = count - (anchor - 1);
        for (int i = anchor - 1; i < count; ++i) {
            sum += MeasureCharacters(i, 1);
            if (sum > d) {
                selection = i - anchor + 1;
                break;
            }
        }
    } else if (d < 0) {
        int sum = 0;
        selection = -std::min(anchor, count);
        for (int i = std::min(anchor - 1, count - 1); i >= 0; --i) {
            sum += MeasureCharacters(i, 1);
            if (sum > -d) {
                selection = i - anchor;
                break;
            }
        }
    }
}

int InputField::OnMouseWheel(CMouse* mouse, int, int, int, int, int, int) {
    if (!visible || !focused || !numeric || !wheelEnabled || !mouse) return 0;
    int64_t value = int64_t(ReadNumber(text)) + mouse->wheelSteps;
    value = std::min<int64_t>(value, maximum);
    value = std::max<int64_t>(value, minimum);
    SetText(FormatNumber(static_cast<int>(value)));
    return 1;
}

void InputField::Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) {
    if (!visible) return;
    const int left = parentX + GetX(), top = parentY + GetY();
    const int w = clipToParent ? std::min(width, clipWidth - GetX()) : width;
    const int h = clipToParent ? std::min(height, clipHeight - GetY()) : height;
    ImageRender::DrawImage(background, left + cutX, top + cutY, w, h, cutX, cutY, 0xFFFFFFFF, 1.0f, 0.0f, 16);

    std::shared_ptr<DX::GraphicsDevice> device = DX::GetGraphicsDevice();
    if (device) device->PushScissor(RECT{left, top, left + width, top + height});
    DXFont* fonts = Fonts();
    const int textLeft = left + TextOffset();
    const int whole = MeasureCharacters(0, GetCharacterCount());
    if (fonts)
        fonts->DrawString(font, RECT{textLeft, top, textLeft + std::max(width, whole), top + height}, text,
                          VerticalFormat(), textColour);
    if (group && group->selectedId != GetID()) focused = 0;
    if (group && focused) {
        const uint32_t now = GetTickCount();
        if (now > nextBlink) {
            nextBlink = now + static_cast<uint32_t>(blinkPeriod);
            caretShown = caretShown ? 0 : 1;
        } else if (caretShown && fonts) {
            // The caret glyph's own bearing puts its stroke just before the next character.
            const int at = textLeft + MeasureCharacters(0, caret) - TEXT_INSET;
            fonts->DrawString(font, RECT{at, top, at + width, top + height}, "|", VerticalFormat(),
                              textColour);
        }
    }
    if (focused && !text.empty()) {
        if (selection > 0) {
            DrawLineBox(left + anchorRect.x, top + anchorRect.y, MeasureCharacters(anchor - 1, selection),
                        SELECTION_HEIGHT, SELECTION_COLOUR);
        } else if (selection < 0) {
            const int shaded = MeasureCharacters(std::max(0, anchor + selection), -selection);
            const int right = left + anchorRect.x + anchorRect.width;
            DrawLineBox(right - shaded, top + anchorRect.y, shaded, SELECTION_HEIGHT, SELECTION_COLOUR);
        }
    }
    if (device) device->PopScissor();
}

} // namespace UI
