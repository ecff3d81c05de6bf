// Arbitrary bytes as the number font's glyph table: reading keeps to the two tables, and drawing
// every character and digit with the glyphs read moves the pen without overflow, whatever the
// widths and coordinates say.
#include "engine/font_image_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int whole = size > 100000 ? 100000 : static_cast<int>(size);
    const int read = ReadFontImageTables(data, whole);
    if (read != (whole >= 3264 ? 1 : 0)) std::abort();
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    for (float scale : {1.0f, 0.5f, 3.0f, -2.0f}) {
        DrawFontImageText(all.c_str(), 10, 20, 0xFFFFFFFF, scale);
        for (int d = -1; d <= 10; ++d)
            DrawFontImageDigit(d, 0, 0, 0xFFFFFFFF, scale);
    }
    return 0;
}
