// Truevision TGA files: true colour (15/16/24/32-bit), grey (8-bit, 16-bit with alpha) and
// colour-mapped (8/16-bit indices into a 15/16/24/32-bit map), plain or run-length encoded,
// either origin. A run may cross rows (common in the wild); it may never cross the image's end.
#include "image/image_bytes.h"
#include "image/image_decode.h"

namespace plat {
using namespace image_detail;

namespace {

enum : uint8_t { kTgaMapped = 1, kTgaTrue = 2, kTgaGrey = 3, kTgaRle = 8 };

struct TgaHeader {
    uint32_t idLength, mapType, type, mapFirst, mapLength, mapEntryBits;
    uint32_t width, height, depth, descriptor;
    uint32_t alphaBits() const { return descriptor & 0x0F; }
};

bool ReadHeader(const uint8_t* d, size_t size, TgaHeader* h) {
    if (!d || size < 18) return false;
    h->idLength = d[0];
    h->mapType = d[1];
    h->type = d[2];
    h->mapFirst = Rd16(d + 3);
    h->mapLength = Rd16(d + 5);
    h->mapEntryBits = d[7];
    h->width = Rd16(d + 12);
    h->height = Rd16(d + 14);
    h->depth = d[16];
    h->descriptor = d[17];
    if (h->mapType > 1 || (h->descriptor & 0xC0)) return false; // interleaving was never used
    uint32_t base = h->type & ~uint32_t(kTgaRle);
    if ((h->type & 0xF0) || base < kTgaMapped || base > kTgaGrey) return false;
    if (!SizeAcceptable(h->width, h->height)) return false;
    switch (base) {
    case kTgaMapped:
        if (h->mapType != 1 || (h->depth != 8 && h->depth != 16) || h->mapLength == 0) return false;
        if (h->mapEntryBits != 15 && h->mapEntryBits != 16 && h->mapEntryBits != 24 && h->mapEntryBits != 32)
            return false;
        break;
    case kTgaTrue:
        if (h->depth != 15 && h->depth != 16 && h->depth != 24 && h->depth != 32) return false;
        break;
    case kTgaGrey:
        if (h->depth != 8 && h->depth != 16) return false;
        break;
    }
    return true;
}

// One stored pixel (or map entry) of `bits` bits to ARGB. 16-bit entries keep their top bit as
// alpha only when the descriptor announces one alpha bit; 32-bit ones only with alpha bits set.
uint32_t TrueColor(const uint8_t* p, uint32_t bits, bool alpha) {
    switch (bits) {
    case 15:
    case 16: {
        uint32_t v = Rd16(p);
        uint32_t a = alpha ? (v & 0x8000 ? 255 : 0) : 255;
        return Argb(a, Widen(v >> 10 & 31, 5), Widen(v >> 5 & 31, 5), Widen(v & 31, 5));
    }
    case 24:
        return Argb(255, p[2], p[1], p[0]);
    default:
        return Argb(alpha ? p[3] : 255, p[2], p[1], p[0]);
    }
}

} // namespace

bool TgaDecode(const uint8_t* data, size_t size, Image* out, ImageInfo* info) {
    TgaHeader h;
    if (!ReadHeader(data, size, &h)) return false;
    const uint32_t base = h.type & ~uint32_t(kTgaRle);
    const bool rle = (h.type & kTgaRle) != 0;

    // Which bits define the pixel: the map entry for mapped images, the pixel itself otherwise.
    const uint32_t colorBits = base == kTgaMapped ? h.mapEntryBits : h.depth;
    bool hasAlpha;
    uint32_t format;
    if (base == kTgaGrey) {
        hasAlpha = h.depth == 16;
        format = hasAlpha ? kImageFmtA8L8 : kImageFmtL8;
    } else if (colorBits == 32) {
        hasAlpha = h.alphaBits() > 0;
        format = hasAlpha ? kImageFmtA8R8G8B8 : kImageFmtX8R8G8B8;
    } else if (colorBits == 24) {
        hasAlpha = false;
        format = kImageFmtR8G8B8;
    } else {
        hasAlpha = h.alphaBits() == 1;
        format = hasAlpha ? kImageFmtA1R5G5B5 : kImageFmtX1R5G5B5;
    }
    if (base == kTgaMapped) format = kImageFmtP8;

    if (info) {
        info->width = h.width;
        info->height = h.height;
        info->format = format;
        info->fileFormat = kImageFileTga;
        info->hasAlpha = hasAlpha;
    }
    if (!out) return true;

    size_t pos = 18 + size_t(h.idLength);
    uint32_t map[65536 / 64]; // filled lazily below when large; most maps hold 256 entries
    std::vector<uint32_t> bigMap;
    uint32_t* palette = map;
    uint32_t mapCount = 0;
    if (h.mapType == 1) {
        const size_t entryBytes = (h.mapEntryBits + 7) / 8;
        const size_t mapBytes = entryBytes * h.mapLength;
        if (pos > size || mapBytes > size - pos) return false;
        if (base == kTgaMapped) {
            mapCount = h.mapLength;
            if (mapCount > sizeof(map) / sizeof(map[0])) {
                bigMap.resize(mapCount);
                palette = bigMap.data();
            }
            for (uint32_t i = 0; i < mapCount; ++i)
                palette[i] = TrueColor(data + pos + i * entryBytes, h.mapEntryBits, hasAlpha);
        }
        pos += mapBytes; // a map on a true-colour image is skipped
    }
    if (pos > size) return false;

    const uint32_t w = h.width, ht = h.height;
    const size_t count = size_t(w) * ht;
    const size_t pixelBytes = (h.depth + 7) / 8;
    // Refuse before allocating when the file cannot hold the image (a run packet covers at most
    // 128 pixels with 1 + pixelBytes bytes).
    const size_t avail = size - pos;
    if (!rle && count * pixelBytes > avail) return false;
    if (rle && (count + 127) / 128 * (1 + pixelBytes) > avail) return false;

    auto convert = [&](const uint8_t* p) -> uint32_t {
        switch (base) {
        case kTgaGrey:
            return h.depth == 16 ? Argb(p[1], p[0], p[0], p[0]) : Argb(255, p[0], p[0], p[0]);
        case kTgaMapped: {
            uint32_t idx = h.depth == 16 ? Rd16(p) : p[0];
            idx -= h.mapFirst; // wraps to a huge value below the first entry
            return idx < mapCount ? palette[idx] : 0xFF000000u;
        }
        default:
            return TrueColor(p, h.depth, hasAlpha);
        }
    };

    std::vector<uint32_t> linear(count);
    if (!rle) {
        for (size_t i = 0; i < count; ++i)
            linear[i] = convert(data + pos + i * pixelBytes);
    } else {
        size_t i = 0;
        while (i < count) {
            if (pos >= size) return false;
            uint8_t packet = data[pos++];
            size_t n = (packet & 0x7F) + 1u;
            if (n > count - i) return false;
            if (packet & 0x80) {
                if (pixelBytes > size - pos) return false;
                uint32_t v = convert(data + pos);
                pos += pixelBytes;
                for (size_t k = 0; k < n; ++k)
                    linear[i++] = v;
            } else {
                if (n * pixelBytes > size - pos) return false;
                for (size_t k = 0; k < n; ++k, pos += pixelBytes)
                    linear[i++] = convert(data + pos);
            }
        }
    }

    // Stored rows run bottom-up unless descriptor bit 5 is set; bit 4 mirrors the columns.
    const bool topDown = (h.descriptor & 0x20) != 0, rightToLeft = (h.descriptor & 0x10) != 0;
    out->width = int(w);
    out->height = int(ht);
    out->pixels.resize(count);
    for (uint32_t y = 0; y < ht; ++y) {
        const uint32_t* src = linear.data() + size_t(topDown ? y : ht - 1 - y) * w;
        uint32_t* dst = out->pixels.data() + size_t(y) * w;
        if (!rightToLeft) {
            for (uint32_t x = 0; x < w; ++x)
                dst[x] = src[x];
        } else {
            for (uint32_t x = 0; x < w; ++x)
                dst[x] = src[w - 1 - x];
        }
    }
    return true;
}

// Exposed for format sniffing: a TGA has no signature, so a plausible header is the test.
bool TgaHeaderPlausible(const uint8_t* data, size_t size) {
    TgaHeader h;
    return ReadHeader(data, size, &h);
}

} // namespace plat
