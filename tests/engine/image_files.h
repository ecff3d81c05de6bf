// Small image files for the texture and 2D tests, built in memory.
#pragma once

#include <cstdint>
#include <string>

namespace image_files {

inline void Put16(std::string& s, int v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, int(v & 0xFFFF));
    Put16(s, int(v >> 16));
}

// A 24-bit bottom-up BMP filled by pixel(x, y) -> 0xRRGGBB.
template <class F> std::string Bmp(int w, int h, F pixel) {
    int row = (w * 3 + 3) & ~3;
    std::string s = "BM";
    Put32(s, uint32_t(54 + row * h));
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, uint32_t(w));
    Put32(s, uint32_t(h));
    Put16(s, 1);
    Put16(s, 24);
    for (int i = 0; i < 6; ++i)
        Put32(s, 0);
    for (int y = h - 1; y >= 0; --y) {
        int n = 0;
        for (int x = 0; x < w; ++x, n += 3) {
            uint32_t c = pixel(x, y);
            s += char(c & 0xFF);
            s += char((c >> 8) & 0xFF);
            s += char((c >> 16) & 0xFF);
        }
        for (; n < row; ++n)
            s += char(0);
    }
    return s;
}

inline std::string SolidBmp(int w, int h, uint32_t rgb) {
    return Bmp(w, h, [rgb](int, int) { return rgb; });
}

// A 32-bit uncompressed top-down TGA filled with one ARGB colour.
inline std::string SolidTga(int w, int h, uint32_t argb) {
    std::string s(18, '\0');
    s[2] = 2;
    s[12] = char(w & 0xFF);
    s[13] = char(w >> 8);
    s[14] = char(h & 0xFF);
    s[15] = char(h >> 8);
    s[16] = 32;
    s[17] = 0x28; // top-down, 8 alpha bits
    for (int i = 0; i < w * h; ++i)
        Put32(s, argb);
    return s;
}

} // namespace image_files
