// JPEG through libjpeg, from and to memory. libjpeg reports fatal errors by longjmp: each
// setjmp sits in a small function whose own locals are never read after the jump, and every
// buffer that outlives it belongs to the caller.
#include "image/image_decode.h"
#include "image/image_encode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace plat {

namespace {

// libjpeg hands the callbacks only the jpeg_error_mgr pointer, which they cast back to JpegError.
// That works only while mgr is the first member.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    bool truncated;
};

// libjpeg requires error_exit never to return; the jump lands in the setjmp of DecodeRun or
// EncodeRun, which then returns false.
[[noreturn]] void OnJpegError(j_common_ptr c) {
    longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// Warnings are silent, but a premature end of data (libjpeg pads with grey and carries on)
// makes the file a failure: a truncated file must not load as a half-grey texture.
void OnJpegMessage(j_common_ptr c, int level) {
    // Negative levels are warnings; zero and above are trace messages.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegError*>(c->err)->truncated = true;
}

// jpeg_std_error fills in every handler, so the two overrides must come after it.
void InitError(JpegError* err) {
    jpeg_std_error(&err->mgr);
    err->mgr.error_exit = OnJpegError;
    err->mgr.emit_message = OnJpegMessage;
    err->truncated = false;
}

// Reads the header, and the pixels too when out is given. It never destroys cinfo: the caller does
// that after both a normal return and a jump.
bool DecodeRun(jpeg_decompress_struct* cinfo, JpegError* err, const uint8_t* data, size_t size, Image* out,
               ImageInfo* info) {
    if (setjmp(err->jump)) return false;
    jpeg_mem_src(cinfo, data, (unsigned long)size);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // Checked before decompression starts and before the pixel buffer is sized, so a tiny file
    // claiming huge dimensions costs no large allocation.
    if (cinfo->image_width == 0 || cinfo->image_height == 0 || cinfo->image_width > kImageMaxSide ||
        cinfo->image_height > kImageMaxSide ||
        uint64_t(cinfo->image_width) * cinfo->image_height > kImageMaxPixels)
        return false;
    const bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (info) {
        info->width = cinfo->image_width;
        info->height = cinfo->image_height;
        info->format = grey ? kImageFmtL8 : kImageFmtX8R8G8B8;
        info->fileFormat = kImageFileJpg;
        info->hasAlpha = false;
    }
    if (!out) return true;

    // libjpeg turns YCCK into CMYK but does not convert CMYK to RGB, so the loop below does that
    // last step itself.
    cinfo->out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(cinfo);
    const uint32_t w = cinfo->output_width, h = cinfo->output_height;
    const int comps = cinfo->output_components;
    // The loop steps through the row by comps, so the count has to agree with the colour space
    // asked for.
    if ((grey && comps != 1) || (cmyk && comps != 4) || (!grey && !cmyk && comps != 3)) return false;
    // The row buffer belongs to libjpeg's image pool and is released with it, even when an error
    // jumps out of the loop.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)((j_common_ptr)cinfo, JPOOL_IMAGE, w * comps, 1);
    out->pixels.resize(size_t(w) * h);
    // Adobe writers store CMYK inverted.
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < h) {
        // Read before jpeg_read_scanlines, which advances output_scanline.
        uint32_t y = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1) return false;
        const JSAMPLE* s = row[0];
        uint32_t* d = out->pixels.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x, s += comps) {
            uint32_t r, g, b;
            if (comps == 1) {
                r = g = b = s[0];
            } else if (comps == 3) {
                r = s[0], g = s[1], b = s[2];
            } else {
                uint32_t c = s[0], m = s[1], yy = s[2], k = s[3];
                // From here on 255 means no ink, so each colour is simply scaled by k: c = 200 and
                // k = 128 give (25600 + 127) / 255 = 100.
                if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (yy * k + 127) / 255;
            }
            d[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
        // Padded rows still count as read, so only this flag reveals that the data ran out.
        if (err->truncated) return false;
    }
    jpeg_finish_decompress(cinfo);
    // Finishing reads on to the end-of-image marker, so a file that lacks only its tail is caught
    // here.
    if (err->truncated) return false;
    out->width = int(w);
    out->height = int(h);
    return true;
}

// Receives the finished file from libjpeg. It lives in JpegEncode, outside the function that a
// jump abandons.
struct JpegSink {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool EncodeRun(jpeg_compress_struct* cinfo, JpegError* err, JpegSink* sink, const uint8_t* rgb, int width,
               int height, int quality) {
    if (setjmp(err->jump)) return false;
    jpeg_mem_dest(cinfo, &sink->buffer, &sink->size);
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also set a quality, so
    // jpeg_set_quality must follow them.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // next_scanline is advanced by each write. Rows in rgb are tightly packed, width * 3 bytes
        // apart.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo->next_scanline) * width * 3);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

bool JpegDecode(const uint8_t* data, size_t size, Image* out, ImageInfo* info) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return false;
    jpeg_decompress_struct cinfo;
    JpegError err;
    InitError(&err);
    cinfo.err = &err.mgr;
    jpeg_create_decompress(&cinfo);
    // Decoding goes into a local that is moved out only on success, so a failure leaves *out
    // unchanged. info has no such protection and may already be filled in when the pixels fail.
    Image decoded;
    bool ok = DecodeRun(&cinfo, &err, data, size, out ? &decoded : nullptr, info);
    jpeg_destroy_decompress(&cinfo);
    if (ok && out) *out = std::move(decoded);
    return ok;
}

bool JpegEncode(const uint32_t* pixels, int width, int height, int pitch, int quality,
                std::vector<uint8_t>* out) {
    // 65500 is libjpeg's own limit on a side.
    if (!pixels || width <= 0 || height <= 0 || width > 65500 || height > 65500 || pitch < width || !out)
        return false;
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    // Drops alpha and the pitch gap: the word 0x80112233 becomes the bytes 11 22 33.
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    uint8_t* d = rgb.data();
    for (int y = 0; y < height; ++y) {
        const uint32_t* s = pixels + size_t(y) * pitch;
        for (int x = 0; x < width; ++x) {
            *d++ = uint8_t(s[x] >> 16);
            *d++ = uint8_t(s[x] >> 8);
            *d++ = uint8_t(s[x]);
        }
    }
    jpeg_compress_struct cinfo;
    JpegError err;
    InitError(&err);
    cinfo.err = &err.mgr;
    jpeg_create_compress(&cinfo);
    JpegSink sink;
    bool ok = EncodeRun(&cinfo, &err, &sink, rgb.data(), width, height, quality);
    jpeg_destroy_compress(&cinfo);
    // libjpeg allocates the buffer with malloc and leaves it to the caller, so it is copied before
    // being freed.
    if (ok) out->assign(sink.buffer, sink.buffer + sink.size);
    free(sink.buffer);
    return ok;
}

} // namespace plat
