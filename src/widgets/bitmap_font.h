// Short texts drawn from a page image of glyphs (box titles, combat numbers) instead of a device
// font. The glyph table comes from an INI description; the owner loads the page image.
#pragma once

#include "widgets/element.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace UI {

struct BitmapGlyph {
    int32_t ID;
    int32_t X, Y;                      // top-left in the page image
    int32_t WidthSource, HeightSource; // size in the page
    int32_t PaddingX;                  // advance
    int32_t PaddingY;                  // vertical placement
};

class BitmapFont : public Element {
  public:
    // Mend: the count comes from the file and bounded nothing (a wrong count ran the reader into
    // billions of sections); sections past this many are not read: a byte-coded text cannot reach
    // more.
    static constexpr int kMaxGlyphs = 256;

    BitmapFont(int x, int y, int width, int height);

    // Appends the description's glyphs; a missing file or key reads as 0.
    void LoadDescription(const char* path);
    // The first glyph whose ID is the character taken as a signed byte, else the table's first;
    // null only for an empty table.
    const BitmapGlyph* GetGlyph(char character) const;
    // Pixels the glyph moves the pen by, at the font's scale.
    int GetAdvance(const BitmapGlyph& glyph) const;
    // Measured once and kept; -1 for an empty text.
    int GetTextWidth();
    // A new text, measured again at the next draw.
    void SetText(const std::string& value);
    // The clip and cut are not applied; the visible flag is the owner's business.
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;

    uint32_t colour = 0xFFFFFFFF;
    std::string spare;
    int32_t lineHeight = 0;
    int32_t glyphCount = 0;
    int32_t baseY = 0;
    std::vector<BitmapGlyph> glyphs;
    int32_t centred = 0;
    float scale = 1.0f;
    std::string text;
    ImagePtr pageImage;
    int32_t textWidth = -1;
};

} // namespace UI
