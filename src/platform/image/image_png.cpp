// PNG through libpng, from and to memory. Reading uses the full interface so that samples come
// through unchanged (the simplified one converts 16-bit files as linear light); writing uses the
// simplified one.
#include "image/image_decode.h"
#include "image/image_encode.h"

#include <bit>
#include <csetjmp>
#include <cstring>
#include <png.h>

namespace plat {

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size, pos;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->size - src->pos) png_error(png, "truncated");
    memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng's own words go with the failure, never to the standard error stream.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    ImageNoteLibraryError(message);
    png_longjmp(png, 1);
}

// Runs under libpng's longjmp error handling: no local here is read after a jump, and the
// pixels belong to the caller.
bool DecodeRun(png_structp png, png_infop pinfo, PngSource* src, Image* out, ImageInfo* info,
               std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, src, ReadFromMemory);
    png_set_user_limits(png, kImageMaxSide, kImageMaxSide);
    png_read_info(png, pinfo);
    const png_uint_32 w = png_get_image_width(png, pinfo), h = png_get_image_height(png, pinfo);
    const int colorType = png_get_color_type(png, pinfo);
    const int depth = png_get_bit_depth(png, pinfo);
    if (w == 0 || h == 0 || uint64_t(w) * h > kImageMaxPixels) return false;
    const bool trns = png_get_valid(png, pinfo, PNG_INFO_tRNS) != 0;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || trns;
    uint32_t format;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        format = alpha ? kImageFmtA8R8G8B8 : kImageFmtP8;
    else if (colorType & PNG_COLOR_MASK_COLOR)
        format = alpha ? kImageFmtA8R8G8B8 : kImageFmtR8G8B8;
    else
        format = alpha ? kImageFmtA8L8 : kImageFmtL8;
    if (info) {
        info->width = w;
        info->height = h;
        info->format = format;
        info->fileFormat = kImageFilePng;
        info->hasAlpha = alpha;
    }
    if (!out) return true;

    // Everything to 8-bit BGRA bytes (A8R8G8B8 words on a little-endian machine). The stored
    // values are taken as they are: no gamma conversion, 16-bit samples keep their top byte.
    static_assert(std::endian::native == std::endian::little);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (trns) png_set_tRNS_to_alpha(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, pinfo);
    if (png_get_rowbytes(png, pinfo) != size_t(w) * 4) return false;
    out->pixels.resize(size_t(w) * h);
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        (*rows)[y] = reinterpret_cast<png_bytep>(out->pixels.data() + size_t(y) * w);
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    out->width = int(w);
    out->height = int(h);
    return true;
}

} // namespace

bool PngDecode(const uint8_t* data, size_t size, Image* out, ImageInfo* info) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, IgnoreWarning);
    if (!png) return false;
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource src{data, size, 0};
    Image decoded;
    std::vector<png_bytep> rows;
    bool ok = DecodeRun(png, pinfo, &src, out ? &decoded : nullptr, info, &rows);
    png_destroy_read_struct(&png, &pinfo, nullptr);
    if (ok && out) *out = std::move(decoded);
    return ok;
}

bool PngEncode(const uint32_t* pixels, int width, int height, int pitch, bool withAlpha,
               std::vector<uint8_t>* out) {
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
