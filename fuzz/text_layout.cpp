// Text layout on arbitrary bytes (chat and names arrive from the network): any byte sequence
// lays out and draws without reading or writing outside its buffers.
#include "platform/font/font_face.h"
#include "platform/font/text_layout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<plat::Font> font = plat::Font::Create(plat::FontDesc{"Tahoma", 14, 0, 400, false});
    if (!font || size < 3) return 0;
    const uint32_t format =
        uint32_t(data[0]) | (uint32_t(data[1] & 0x07) << 8); // DT_* bits up to DT_CALCRECT
    const int boxWidth = int(data[2]) - 16;                  // narrow, empty and negative boxes too
    std::vector<char> text(data + 3, data + size);           // not terminated: the count bounds it
    static std::vector<uint32_t> pixels(64 * 32);
    RECT rect{-8, 4, -8 + boxWidth, 28};
    plat::TextDraw(*font, text.data(), int(text.size()), &rect, format, 0xC0FFFFFF, pixels.data(), 64, 32,
                   64);
    return 0;
}
