// Windows bitmap files: 1/4/8-bit palettised, 16-bit (555, 565 or any bit fields), 24-bit and
// 32-bit (plain or bit fields), bottom-up or top-down, with the core, info and V4/V5 headers.
// The file-size field is never trusted (the game's files carry 0 there); every offset is checked.
#include "image/image_bytes.h"
#include "image/image_decode.h"

#include <bit>

namespace plat {
using namespace image_detail;

namespace {

// With kBiRgb the depth alone fixes the channel layout; with the two bit-field values the file
// supplies the masks, three for 3 and four for 6.
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;

// One colour channel of a 16- or 32-bit pixel, located by its mask: 0x07E0 gives shift 5 and 6
// bits. An absent channel has mask 0 and always reads as 0, because Widen returns 0 for zero bits.
struct Channel {
    uint32_t mask = 0, shift = 0, bits = 0;
    void Set(uint32_t m) {
        mask = m;
        // countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined, so an empty mask
        // gets shift 0.
        shift = m ? uint32_t(std::countr_zero(m)) : 0;
        bits = uint32_t(std::popcount(m));
    }
    uint32_t Get(uint32_t px) const { return Widen((px & mask) >> shift, bits); }
};

// Chooses only the format reported in ImageInfo; the pixels themselves are decoded from the masks.
// 16-bit masks that match neither 565 nor 4444 are reported as one of the 1555 formats.
uint32_t FieldFormat(uint32_t bpp, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (bpp == 32) return a ? kImageFmtA8R8G8B8 : kImageFmtX8R8G8B8;
    if (r == 0xF800 && g == 0x07E0 && b == 0x001F) return kImageFmtR5G6B5;
    if (r == 0x0F00 && g == 0x00F0 && b == 0x000F) return a ? kImageFmtA4R4G4B4 : kImageFmtX4R4G4B4;
    return a ? kImageFmtA1R5G5B5 : kImageFmtX1R5G5B5;
}

} // namespace

bool BmpDecode(const uint8_t* data, size_t size, Image* out, ImageInfo* info) {
    // 18 bytes cover the 14-byte file header and the header-size field at offset 14, which is read
    // next.
    if (!data || size < 18 || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t offBits = Rd32(data + 10);
    uint32_t hs = Rd32(data + 14);
    // Keeps the whole info header inside the buffer, so the fixed-offset reads below need no
    // checks of their own: the furthest ends at byte 50, and a 40-byte header reaches 54.
    if (hs < 12 || hs > size - 14) return false;

    int64_t width, height;
    uint32_t bpp, compression = kBiRgb, colorsUsed = 0, palEntry;
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t palStart = 14 + size_t(hs);
    if (hs == 12) { // core header: unsigned 16-bit sizes, 3-byte palette entries
        width = Rd16(data + 18);
        height = Rd16(data + 20);
        bpp = Rd16(data + 24);
        palEntry = 3;
    } else if (hs >= 40) {
        width = int32_t(Rd32(data + 18));
        // Negative means top-down. The value is held in 64 bits so that negating even the smallest
        // 32-bit height cannot overflow.
        height = int32_t(Rd32(data + 22));
        bpp = Rd16(data + 28);
        compression = Rd32(data + 30);
        colorsUsed = Rd32(data + 46);
        palEntry = 4;
        if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
            uint32_t count = compression == kBiAlphaBitfields ? 4 : 3;
            // The masks start at byte 54 in either layout: inside a longer header, or right after
            // a 40-byte one. In the latter case they push the palette start back, to 66 for three
            // masks.
            size_t at = 14 + 40;
            if (hs >= 56)
                count = 4; // V4/V5 headers hold all four masks in the header
            else if (hs < 52)
                palStart += 4 * size_t(count); // the masks follow a bare info header
            if (at + 4 * size_t(count) > size) return false;
            for (uint32_t i = 0; i < count; ++i)
                masks[i] = Rd32(data + at + 4 * i);
        } else if (compression != kBiRgb) {
            return false; // run-length and embedded JPEG/PNG bitmaps are not used
        }
    } else {
        return false;
    }

    bool topDown = height < 0;
    if (topDown) height = -height;
    // A negative width has no meaning and becomes 0, which is refused. Passing this check also
    // guarantees h >= 1 for the h - 1 below.
    if (!SizeAcceptable(uint64_t(width < 0 ? 0 : width), uint64_t(height))) return false;
    const uint32_t w = uint32_t(width), h = uint32_t(height);

    uint32_t format;
    bool hasAlpha = false;
    switch (bpp) {
    case 1:
    case 4:
    case 8:
        format = kImageFmtP8;
        break;
    case 16:
        if (compression == kBiRgb) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
        }
        // Masks are stored as 32-bit values but a pixel has only 16 bits. An alpha mask lying
        // wholly in the upper half becomes 0 here, so the image counts as opaque instead of
        // reading alpha 0 everywhere.
        for (uint32_t& m : masks)
            m &= 0xFFFF;
        format = FieldFormat(16, masks[0], masks[1], masks[2], masks[3]);
        hasAlpha = masks[3] != 0;
        break;
    case 24:
        if (compression != kBiRgb) return false;
        format = kImageFmtR8G8B8;
        break;
    case 32:
        // The fourth byte of a plain 32-bit pixel is ignored: the alpha mask stays 0 and the
        // decoded alpha is 255.
        if (compression == kBiRgb)
            masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF, masks[3] = 0;
        format = FieldFormat(32, masks[0], masks[1], masks[2], masks[3]);
        hasAlpha = masks[3] != 0;
        break;
    default:
        return false;
    }
    if (bpp <= 8 && compression != kBiRgb) return false;

    if (info) {
        info->width = w;
        info->height = h;
        info->format = format;
        info->fileFormat = kImageFileBmp;
        info->hasAlpha = hasAlpha;
    }
    // A header-only call succeeds without looking at the palette or pixel data. Run in
    // image_decode.cpp relies on this to tell a bad header from bad pixels.
    if (!out) return true;

    // Palette: as many entries as the header says (all 2^bpp when it says 0), cut at the pixel data.
    uint32_t palette[256];
    uint32_t palCount = 0;
    if (bpp <= 8) {
        uint32_t maxCount = 1u << bpp;
        palCount = colorsUsed == 0 || colorsUsed > maxCount ? maxCount : colorsUsed;
        // A palette that would run into the pixels is shortened: with a core header (palette at
        // 26) and pixels at 74, 48 / 3 leaves 16 entries of a possible 256. An offset before the
        // palette, including 0, cuts nothing.
        if (offBits >= palStart && (offBits - palStart) / palEntry < palCount)
            palCount = uint32_t((offBits - palStart) / palEntry);
        if (palStart + size_t(palCount) * palEntry > size) return false;
        for (uint32_t i = 0; i < palCount; ++i) {
            const uint8_t* e = data + palStart + size_t(i) * palEntry;
            palette[i] = Argb(255, e[2], e[1], e[0]);
        }
    }
    // An offset of 0 means the pixels directly follow the palette.
    size_t pixelStart = offBits ? offBits : palStart + size_t(palCount) * palEntry;

    // Rows are padded to 4 bytes; the last row's padding may be missing from the file.
    const uint64_t rowBytes = (uint64_t(w) * bpp + 7) / 8;
    // A 24-bit row 3 pixels wide has 9 data bytes and a stride of 12.
    const uint64_t stride = (uint64_t(w) * bpp + 31) / 32 * 4;
    // The first test must come first, or size - pixelStart would wrap around.
    if (pixelStart > size || stride * (h - 1) + rowBytes > size - pixelStart) return false;

    Channel ch[4];
    for (int i = 0; i < 4; ++i)
        ch[i].Set(masks[i]);

    // Nothing below can return false, so a rejected file leaves *out untouched.
    out->width = int(w);
    out->height = int(h);
    out->pixels.assign(size_t(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        // Bottom-up files store the lowest row first, so output row 0 comes from stored row h - 1.
        const uint8_t* row = data + pixelStart + stride * (topDown ? y : h - 1 - y);
        uint32_t* dst = out->pixels.data() + size_t(y) * w;
        switch (bpp) {
        case 1:
        case 4:
        case 8: {
            const uint32_t perByte = 8 / bpp, valueMask = (1u << bpp) - 1;
            for (uint32_t x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                uint32_t shift = 8 - bpp * (x % perByte + 1);
                uint32_t idx = (row[x / perByte] >> shift) & valueMask;
                // Entries from palCount up were never filled in, so such an index gives opaque
                // black instead of an uninitialised value.
                dst[x] = idx < palCount ? palette[idx] : 0xFF000000u;
            }
            break;
        }
        case 16:
        case 32:
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t px = bpp == 16 ? Rd16(row + 2 * x) : Rd32(row + 4 * x);
                uint32_t a = ch[3].mask ? ch[3].Get(px) : 255;
                dst[x] = Argb(a, ch[0].Get(px), ch[1].Get(px), ch[2].Get(px));
            }
            break;
        case 24:
            for (uint32_t x = 0; x < w; ++x)
                dst[x] = Argb(255, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        }
    }
    return true;
}

} // namespace plat
