#include "image/image_decode.h"

#include <cstring>

namespace plat {

bool TgaHeaderPlausible(const uint8_t* data, size_t size);

namespace {

using Decoder = bool (*)(const uint8_t*, size_t, Image*, ImageInfo*);

// Signatures first: a BMP is recognised by "BM" whatever its name says (the game's files can
// carry a ".tga" name), and TGA, which has none, is what remains.
Decoder Sniff(const uint8_t* d, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!d) return nullptr;
    if (size >= 2 && d[0] == 'B' && d[1] == 'M') return BmpDecode;
    if (size >= 8 && memcmp(d, kPng, 8) == 0) return PngDecode;
    if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return JpegDecode;
    if (TgaHeaderPlausible(d, size)) return TgaDecode;
    return nullptr;
}

} // namespace

bool ImageGetInfo(const void* data, size_t size, ImageInfo* info) {
    const uint8_t* d = static_cast<const uint8_t*>(data);
    Decoder decode = Sniff(d, size);
    ImageInfo local;
    return decode && decode(d, size, nullptr, info ? info : &local);
}

bool ImageDecode(const void* data, size_t size, Image* out, ImageInfo* info) {
    if (!out) return false;
    const uint8_t* d = static_cast<const uint8_t*>(data);
    Decoder decode = Sniff(d, size);
    ImageInfo local;
    return decode && decode(d, size, out, info ? info : &local);
}

} // namespace plat
