// PNG through libpng's simplified interface, which needs no setjmp on our side and reads and
// writes memory buffers directly.
#include "image/image_decode.h"
#include "image/image_encode.h"

#include <bit>
#include <png.h>

namespace plat {

bool PngDecode(const uint8_t* data, size_t size, Image* out, ImageInfo* info) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        png_image_free(&img);
        return false;
    }
    if (img.width > kImageMaxSide || img.height > kImageMaxSide ||
        uint64_t(img.width) * img.height > kImageMaxPixels) {
        png_image_free(&img);
        return false;
    }
    const bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool color = (img.format & PNG_FORMAT_FLAG_COLOR) != 0;
    uint32_t format;
    if (img.format & PNG_FORMAT_FLAG_COLORMAP) format = alpha ? kImageFmtA8R8G8B8 : kImageFmtP8;
    else if (color) format = alpha ? kImageFmtA8R8G8B8 : kImageFmtR8G8B8;
    else format = alpha ? kImageFmtA8L8 : kImageFmtL8;
    if (info) {
        info->width = img.width;
        info->height = img.height;
        info->format = format;
        info->fileFormat = kImageFilePng;
        info->hasAlpha = alpha;
    }
    if (!out) {
        png_image_free(&img);
        return true;
    }
    // BGRA bytes are A8R8G8B8 words on a little-endian machine; files without alpha read 255.
    static_assert(std::endian::native == std::endian::little);
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(size_t(img.width) * img.height);
    if (!png_image_finish_read(&img, nullptr, pixels.data(), int(img.width * 4), nullptr)) {
        png_image_free(&img);
        return false;
    }
    out->width = int(img.width);
    out->height = int(img.height);
    out->pixels = std::move(pixels);
    return true;
}

bool PngEncode(const uint32_t* pixels, int width, int height, int pitch, bool withAlpha, std::vector<uint8_t>* out) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width || !out) return false;
    // Repack into tight BGR(A) rows: the source pitch may be wider and X8 pixels carry no alpha.
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> rows(size_t(width) * height * channels);
    uint8_t* d = rows.data();
    for (int y = 0; y < height; ++y) {
        const uint32_t* s = pixels + size_t(y) * pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t p = s[x];
            *d++ = uint8_t(p);
            *d++ = uint8_t(p >> 8);
            *d++ = uint8_t(p >> 16);
            if (withAlpha) *d++ = uint8_t(p >> 24);
        }
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(width);
    img.height = uint32_t(height);
    img.format = withAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    png_alloc_size_t bytes = 0;
    if (!png_image_write_get_memory_size(img, bytes, 0, rows.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    out->resize(bytes);
    if (!png_image_write_to_memory(&img, out->data(), &bytes, 0, rows.data(), 0, nullptr)) {
        png_image_free(&img);
        out->clear();
        return false;
    }
    out->resize(bytes);
    return true;
}

} // namespace plat
