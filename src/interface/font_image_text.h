// The bitmap digit-and-letter font of the older interface.
#pragma once

#include <cstdint>

// Draws text glyph by glyph and returns the x after the last glyph.
int DrawFontImageText(const char* text, int x, int y, uint32_t colour, float scale);
