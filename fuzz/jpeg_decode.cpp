// Any bytes as a JPEG file for the engine's decoder.
#include "engine/jpeg_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Large pictures only cost time and memory here; the checks are the same at any size.
    CJpeg::MaxDecodePixels = 1 << 20;
    CJpeg jpeg;
    jpeg.Decode(data, size);
    return 0;
}
