// Our BMP decoder on arbitrary bytes: it must refuse or decode, never read outside the buffer.
#include "platform/image/image_decode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Copy into a buffer of exactly this size so any overread hits the sanitizer's redzone.
    std::vector<uint8_t> buf(data, data + size);
    plat::ImageInfo info;
    plat::Image img;
    if (plat::BmpDecode(buf.data(), buf.size(), &img, &info)) {
        if (img.pixels.size() != size_t(img.width) * size_t(img.height)) __builtin_trap();
        if (uint32_t(img.width) != info.width || uint32_t(img.height) != info.height) __builtin_trap();
    }
    return 0;
}
