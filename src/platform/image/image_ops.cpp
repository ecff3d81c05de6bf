/*
 * Turns an image file held in memory into the pixel levels of a texture. ImageLoadTexture drives
 * the work: the decoded image is colour-keyed, resized if another size was asked for, and moved
 * into ImageBuildMips, which shrinks each level from the one before with ImageResize. Keying has
 * to precede any scaling, because averaged pixels no longer equal the key. No state is kept
 * between calls.
 */
#include "image/image_ops.h"

#include <algorithm>

namespace plat {

// Files without alpha decode to alpha 255, so a key for them needs 0xFF in its top byte, as in
// 0xFFFF00FF.
void ImageApplyColorKey(Image* image, uint32_t key) {
    if (!image || key == 0) return;
    for (uint32_t& p : image->pixels)
        if (p == key) p = 0;
}

// The result is built in a local image, so out may be src itself, and a refused call leaves out
// unchanged.
bool ImageResize(const Image& src, int width, int height, Image* out) {
    if (!out || width <= 0 || height <= 0 || src.width <= 0 || src.height <= 0 ||
        src.pixels.size() != size_t(src.width) * src.height)
        return false;
    Image dst;
    dst.width = width;
    dst.height = height;
    dst.pixels.resize(size_t(width) * height);
    const int64_t sw = src.width, sh = src.height;
    for (int y = 0; y < height; ++y) {
        // Neighbouring footprints meet without gap or overlap: 5 rows into 2 gives rows 0-1 and
        // 2-4.
        int y0 = int(y * sh / height), y1 = int((y + 1) * sh / height);
        // When growing, a footprint can be empty; taking one row avoids dividing by zero. 2 rows
        // into 4 reads rows 0, 0, 1, 1.
        if (y1 <= y0) y1 = y0 + 1;
        for (int x = 0; x < width; ++x) {
            int x0 = int(x * sw / width), x1 = int((x + 1) * sw / width);
            if (x1 <= x0) x1 = x0 + 1;
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const uint32_t* row = src.pixels.data() + size_t(sy) * src.width;
                for (int sx = x0; sx < x1; ++sx) {
                    uint32_t p = row[sx];
                    a += p >> 24, r += p >> 16 & 0xFF, g += p >> 8 & 0xFF, b += p & 0xFF;
                }
            }
            // Adding half rounds to nearest: four values summing to 510 give 512 / 4 = 128.
            uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0), half = n / 2;
            dst.pixels[size_t(y) * width + x] = uint32_t((a + half) / n) << 24 |
                                                uint32_t((r + half) / n) << 16 |
                                                uint32_t((g + half) / n) << 8 | uint32_t((b + half) / n);
        }
    }
    *out = std::move(dst);
    return true;
}

// 640 x 480 gives 10 levels, from 640 down through 5 and 2 to 1.
int ImageMipCount(int width, int height) {
    int side = std::max(width, height), n = 1;
    while (side > 1)
        side >>= 1, ++n;
    return n;
}

void ImageBuildMips(Image top, int count, std::vector<Image>* levels) {
    levels->clear();
    const int full = ImageMipCount(top.width, top.height);
    if (count <= 0 || count > full) count = full;
    // Reserving up front keeps push_back from moving the levels that prev refers to.
    levels->reserve(size_t(count));
    levels->push_back(std::move(top));
    for (int i = 1; i < count; ++i) {
        const Image& prev = levels->back();
        Image next;
        ImageResize(prev, std::max(1, prev.width / 2), std::max(1, prev.height / 2), &next);
        levels->push_back(std::move(next));
    }
}

bool ImageLoadTexture(const void* data, size_t size, uint32_t width, uint32_t height, uint32_t mipLevels,
                      uint32_t colorKey, TextureImage* out) {
    if (!out) return false;
    Image image;
    ImageInfo info;
    if (!ImageDecode(data, size, &image, &info)) return false;
    ImageApplyColorKey(&image, colorKey);

    auto pick = [](uint32_t asked, int own) {
        // kImageFromFile is the lowest of the three special values, so one comparison covers them
        // all.
        return asked == 0 || asked >= kImageFromFile ? own : int(std::min<uint32_t>(asked, kImageMaxSide));
    };
    const int w = pick(width, image.width), h = pick(height, image.height);
    if (w != image.width || h != image.height) {
        Image scaled;
        if (!ImageResize(image, w, h, &scaled)) return false;
        image = std::move(scaled);
    }
    int levels = 0; // full chain
    if (mipLevels == kImageFromFile)
        levels = 1;
    else if (mipLevels != kImageSizeDefault)
        levels = int(std::min<uint32_t>(mipLevels, 32));

    // The reported info keeps the file's own size even when the levels were scaled.
    out->info = info;
    out->format = info.hasAlpha || colorKey != 0 ? kImageFmtA8R8G8B8 : kImageFmtX8R8G8B8;
    ImageBuildMips(std::move(image), levels, &out->levels);
    return true;
}

} // namespace plat
