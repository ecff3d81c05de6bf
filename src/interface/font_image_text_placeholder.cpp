#include "interface/font_image_text.h"

// PLACEHOLDER: waits for the older interface's bitmap font; draws nothing.
int DrawFontImageText(const char*, int x, int, uint32_t, float) {
    return x;
}
