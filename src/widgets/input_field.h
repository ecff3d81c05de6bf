// The single-line text entry of the widget set: a background picture, the text in a device font
// clipped to the field, a blinking caret, selection by mouse drag or Ctrl+A, clipboard copy and
// paste, undo of the last insertion, an allowed-character filter, a numeric mode with a value
// range and wheel stepping, and key bindings that fire events. The focus is shared through a
// group: its selected id is the id of the field that has it.
//
// Positions (caret, anchor, selection, maximum length) count characters; a character is one UTF-8
// sequence, so no edit cuts a sequence. Typed bytes of a multi-byte character are gathered and
// inserted as one character.
#pragma once

#include "widgets/element.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace UI {

class Group;

class InputField : public Element {
  public:
    static constexpr int DEFAULT_MAX_LENGTH = 128;
    static constexpr uint32_t SELECTION_COLOUR = 0x64FFFFFF;
    // A numeric text holds at most this many digits, the digits of the largest int32.
    static constexpr int MAX_NUMBER_DIGITS = 10;

    struct KeyBinding {
        int32_t keyCode;
        int32_t eventId;
    };

    InputField(int x, int y, int width, int height);

    void SetFont(const char* face, int fontHeight, int fontWidth, int italic, int bold, uint32_t colour);
    void SetGroup(std::shared_ptr<Group> value) { group = std::move(value); }
    // Numeric mode on or off with its range; the text becomes the minimum.
    void SetNumeric(int on, int minimumValue, int maximumValue);
    // Replaces the text; the caret stays inside it.
    void SetText(const std::string& value);
    // The text; in numeric mode "0" for an empty text or one that reads as 0.
    std::string GetText() const;
    void Clear();
    void InsertText(std::string piece);
    void Undo();
    int GetCharacterCount() const;

    // Gives back the background picture and empties the insert history and the key bindings.
    void Release() override;
    void Update(float) override {}
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;
    int OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                      int cutY) override;
    void OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;
    int OnMouseWheel(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;
    int OnChar(CKeyboard* keyboard) override;
    int OnKey(CKeyboard* keyboard) override;
    int UsesParentCut() override { return clipToParent; }

    // The text read as C's decimal conversion reads it, limited to the int32 range.
    static int ReadNumber(const std::string& text);

    std::string text;
    ImagePtr background;
    int32_t font = -1;
    int32_t fontHeight = 0;
    int32_t maxLength = DEFAULT_MAX_LENGTH;
    int32_t spareFlag = 0;
    int32_t wheelEnabled = 0;
    int32_t readOnly = 0;
    int32_t focused = 0;
    int32_t focusable = 0;
    int32_t numeric = 0;
    int32_t minimum = 0, maximum = 100;
    int32_t clipToParent = 1;
    int32_t spareFlag2 = 1;
    std::shared_ptr<Group> group;
    uint32_t textColour = 0xFFFFFFFF;
    int32_t caretShown = 0;
    uint32_t nextBlink = 0;
    int32_t blinkPeriod = 166;
    int32_t caret = 0;
    Base::Rect anchorRect{0, 0, 0, 0}; // relative to the field
    int32_t anchor = 0;                // 1-based; 0 = no selection
    int32_t selection = 0;             // > 0: from the anchor on; < 0: ending at the anchor
    int32_t selecting = 0;
    int32_t spare = 0;
    std::string allowed;
    int32_t filter = 0;
    int32_t horizontalAlign = 0, verticalAlign = 0;
    std::vector<std::string> history;
    std::vector<KeyBinding> keyBindings;

  private:
    // Byte offset of every character start, and the text's length at the end.
    std::vector<size_t> Starts() const;
    std::string Characters(int first, int count) const;
    void EraseCharacters(int first, int count);
    // Erases the selection, if there is one that fits the text; true when there was.
    bool EraseSelection();
    int MeasureCharacters(int first, int count) const;
    int CharacterHeight(int index) const;
    // Where the text starts, relative to the field's left edge, with the caret kept in view.
    int TextOffset() const;
    uint32_t VerticalFormat() const;
    void ClampCaret();

    std::string pendingBytes_; // the first bytes of a multi-byte character being typed
};

} // namespace UI
