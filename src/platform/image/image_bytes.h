// Little-endian reads and channel packing shared by the image decoders (private to image/).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::image_detail {

inline uint32_t Rd16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t Rd32(const uint8_t* p) {
    return Rd16(p) | Rd16(p + 2) << 16;
}
inline void Wr16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Wr32(uint8_t* p, uint32_t v) {
    Wr16(p, v);
    Wr16(p + 2, v >> 16);
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// A field of `bits` bits widened to 0..255 (5 bits: 31 -> 255, 16 -> 132).
inline uint32_t Widen(uint32_t v, uint32_t bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return v >> (bits - 8);
    uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
}

// True when w x h is a size we are willing to decode.
inline bool SizeAcceptable(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= 16384 && h <= 16384 && w * h <= 8192ull * 8192ull;
}

} // namespace plat::image_detail
