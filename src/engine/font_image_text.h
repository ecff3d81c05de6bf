// The bitmap number font of the older interface: one glyph page drawn as textured quads, with a
// table of 126 glyphs by character code and one of the ten digits, read from a fixed-layout file.
#pragma once

#include <cstdint>

// One glyph as the file stores it (24 bytes, little-endian).
struct sFONT_IMAGE_GLYPH {
    int32_t present; // 0 no glyph
    int32_t width;   // advance at scale 1, pixels
    float uLeft, vTop, uRight, vBottom;
};
static_assert(sizeof(sFONT_IMAGE_GLYPH) == 24);

constexpr int FONT_IMAGE_GLYPHS = 126;
constexpr int FONT_IMAGE_DIGITS = 10;
constexpr int FONT_IMAGE_HEIGHT = 26; // glyph height at scale 1
extern sFONT_IMAGE_GLYPH FontImageGlyphs[FONT_IMAGE_GLYPHS];
extern sFONT_IMAGE_GLYPH FontImageDigits[FONT_IMAGE_DIGITS];
// The glyph page's registered image, -1 before LoadFontImage.
extern int32_t FontImagePage;

// Registers the page and reads both tables; a missing or short file leaves them empty. 1.
int LoadFontImage();
// Reads the tables from a file image of `size` bytes: 1 when it held both, else 0 with the
// tables cleared.
int ReadFontImageTables(const uint8_t* data, int size);
// Writes both tables as the file stores them (through a temporary name); 1 when written.
int WriteFontImageTables(const char* path);
// Draws one glyph at (x, y); returns x + width x scale, truncated.
int DrawFontImageGlyph(const sFONT_IMAGE_GLYPH* glyph, float x, float y, uint32_t colour, float scale);
// Draws text glyph by glyph and returns the x after the last glyph.
int DrawFontImageText(const char* text, int x, int y, uint32_t colour, float scale);
// One digit 0..9: the next x, or 0 when the digit is above 9 or has no glyph.
int DrawFontImageDigit(int digit, int x, int y, uint32_t colour, float scale);
