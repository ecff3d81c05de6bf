// The whole decoder front: format sniffing and all four decoders (our BMP and TGA, and our
// libpng/libjpeg glue with its error jumps) on arbitrary bytes.
#include "platform/image/image_decode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> buf(data, data + size);
    plat::ImageInfo info, header;
    plat::Image img;
    const bool known = plat::ImageGetInfo(buf.data(), buf.size(), &header);
    if (plat::ImageDecode(buf.data(), buf.size(), &img, &info)) {
        if (!known || header.width != info.width || header.height != info.height) __builtin_trap();
        if (img.pixels.size() != size_t(img.width) * size_t(img.height)) __builtin_trap();
    }
    return 0;
}
