// The label widget, and the word-wrapped text block.
#pragma once

#include "widgets/element.h"
#include "widgets/format_literal.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DXFont;

namespace UI {

class Group;

// A line or block of text in one of the hub's device fonts: colours for normal, hover and
// disabled, a drop shadow or one-pixel outline, forced breaks at a pixel width, a name prefix (up
// to the first ':') in its own colour, click and hover events, and a toggle mode.
class Text : public Element {
  public:
    static constexpr int kFormatSize = 32768;
    static constexpr uint32_t kDisabledColour = 0xFF878787;
    static constexpr uint32_t kDefaultShadowColour = 0xFF4A4A4A;

    // "Tahoma" 14 with the bold flag and the colour; then the text is laid out.
    Text(const std::string& value, const Base::Rect& rect, int bold, uint32_t textColour);
    Text(const Base::Rect& rect, int bold, uint32_t textColour);
    // "Tahoma" 14, normal weight, white.
    Text(int x, int y, int width, int height);

    void SetFont(const char* face, int fontHeight, int fontWidth, int italic, int bold, uint32_t textColour);
    // A text built from a format the compiler can see (at most 32767 bytes); then laid out.
    // The buffer is sized by a first pass: windows set their counters every frame, and a buffer of
    // the whole bound, zeroed each time, cost more than the draw of the text.
    template <class... Args> void SetText(FormatLiteral<std::type_identity_t<Args>...> format, Args... args) {
        const int length = FormatInto<Args...>(nullptr, 0, format, args...);
        std::string buffer(static_cast<size_t>(std::clamp(length, 0, kFormatSize - 1)) + 1, '\0');
        FormatInto<Args...>(buffer.data(), buffer.size(), format, args...);
        SetText(std::string(buffer.c_str()));
    }
    // The text as it stands (the form for texts that come from data); then laid out.
    void SetText(const std::string& value);
    // Appends to the text without laying it out again (the width stays the one measured before).
    void AppendText(const std::string& more) { text += more; }
    // Forced breaks at the wrap width, then the name split.
    void Layout();

    int GetLineCount() const;
    int GetLineHeight() const;
    int GetTextHeight() const;
    int GetTextWidth() const;
    // The Win32 text-format bits of every draw and measure.
    uint32_t GetFormat() const;

    void Release() override {}
    void Update(float) override {}
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;
    int OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                      int cutY) override;
    void OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;

    std::string text;
    std::string name;
    int32_t font = -1;
    int32_t wrapWidth = -1;
    int32_t nameWidth = 0;
    int32_t hovered = 0;
    int32_t hoverEvent = -1;
    int32_t disabled = 0;
    int32_t selected = 0;
    int32_t toggle = 0;
    int32_t clipToParent = 1;
    std::shared_ptr<Group> group;
    int32_t triggerKind = 1;
    uint32_t colour = 0xFFFFFFFF;
    uint32_t hoverColour = 0;
    uint32_t nameColour = 0xFFFFFFFF;
    uint32_t shadowColour = 0xFFFFFFFF; // all ones: the default grey
    uint32_t outlineColour = 0;
    int32_t shadowOffset = 1;
    int32_t clickEvent = -1;
    int32_t shadow = 0;
    int32_t nameMode = 0;
    int32_t multiLine = 0;
    int32_t wordBreak = 0;
    int32_t noClip = 1;
    int32_t spare = 0;
    float spareFloat = 1000.0f;
    int32_t horizontalAlign = 0; // 0 left, 1 centre, 2 right
    int32_t verticalAlign = 0;   // 0 top, 1 centre, 2 bottom

  private:
    bool HitTest(const CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                 int cutY) const;
};

// A word-wrapped block of text, typically read from a file, with key replacements applied when it
// is drawn.
class TextWindow : public Element {
  public:
    static constexpr int kFileLimit = 8092;

    TextWindow(int x, int y, int width, int height);

    void SetFont(const char* face, int fontHeight, int fontWidth, int italic, int bold, uint32_t textColour);
    // At most 8092 bytes, up to the first zero byte; a missing file gives an empty text.
    void LoadFile(const char* path);
    void SetReplacement(const std::string& key, const std::string& value);
    // The height of the text wrapped into the window's width.
    int GetTextHeight() const;
    // The text with each replacement applied to the first occurrence of its key.
    std::string GetDisplayText() const;

    void Release() override;
    int UsesParentCut() override { return usesParentCut; }
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;

    std::string text;
    int32_t font = -1;
    int32_t spare[4] = {};
    int32_t usesParentCut = 1;
    int32_t spareFlag = 1;
    uint32_t colour = 0xFFFFFFFF;
    std::shared_ptr<Element> spareElement;
    std::vector<std::pair<std::string, std::string>> replacements;
};

} // namespace UI
