// Text laid out in a box as DrawText does it, and drawn into an ARGB buffer.
//
// Rules: one UTF-8 sequence is one glyph, but a letter followed by combining marks that compose with
// it canonically is one glyph, the composed letter; "\n" (and "\r\n") ends a line unless DT_SINGLELINE;
// DT_WORDBREAK breaks at blanks and never inside a word (a word wider than the box stands alone
// on its line and overflows); the blanks at a break are dropped, all other blanks take their
// width (a trailing blank shifts right-aligned text); DT_EXPANDTABS puts tab stops every 8
// average widths; DT_VCENTER and DT_BOTTOM act only with DT_SINGLELINE; DT_CALCRECT measures
// without drawing. Lines are the font's cell height apart.
#pragma once

#include "win32_types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class Font;
struct GlyphBitmap;

// The DrawText format bits the game uses (values of the Windows constants).
enum : uint32_t {
    kDtLeft = 0x0,
    kDtTop = 0x0,
    kDtCenter = 0x1,
    kDtRight = 0x2,
    kDtVCenter = 0x4,
    kDtBottom = 0x8,
    kDtWordBreak = 0x10,
    kDtSingleLine = 0x20,
    kDtExpandTabs = 0x40,
    kDtNoClip = 0x100,
    kDtCalcRect = 0x400,
};

struct PlacedGlyph {
    int x, y; // top-left corner of the coverage bitmap, relative to the box's top-left
    const GlyphBitmap* glyph;
};

struct TextLine {
    int x, y;                 // start of the line's pen and top of its cell, relative to the box
    int width;                // sum of the advances placed on the line
    int firstByte, byteCount; // the line's slice of the text
};

// A laid-out string. Coordinates are relative to the box's top-left corner.
struct TextRun {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    int width = 0;      // widest line
    int textTop = 0;    // top of the first line (moved by DT_VCENTER / DT_BOTTOM)
    int textHeight = 0; // lines x cell height
    int result = 0;     // what DrawText returns: the text height, or with DT_VCENTER / DT_BOTTOM
                        // the offset from the box's top to the text's bottom
};

// Lays out count bytes of text (-1: up to the terminating NUL; a NUL ends it early anyway) in a
// box of boxWidth x boxHeight. The run is cached by the font; the glyph pointers live as long as
// the font does.
std::shared_ptr<const TextRun> TextLayout(Font& font, const char* text, int count, int boxWidth,
                                          int boxHeight, uint32_t format);

// Alpha-blends a run placed at (originX, originY) into a buffer of A8R8G8B8 pixels (pitch in
// pixels) in colour argb (its alpha scales the coverage). Only pixels inside clip (when given)
// and the buffer are written.
void TextRunDraw(const TextRun& run, int originX, int originY, uint32_t argb, uint32_t* pixels, int width,
                 int height, int pitch, const RECT* clip);

// DrawText on an ARGB buffer: with DT_CALCRECT it only measures and sets rect's right and bottom
// to the text's extent (left and top stay); otherwise it draws inside rect (clipped to it unless
// DT_NOCLIP). Returns the DrawText height; 0 for no text.
int TextDraw(Font& font, const char* text, int count, RECT* rect, uint32_t format, uint32_t argb,
             uint32_t* pixels, int width, int height, int pitch);

} // namespace plat
