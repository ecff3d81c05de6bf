#include "image/image_decode.h"

#include <cstdio>
#include <cstring>

namespace plat {

bool TgaHeaderPlausible(const uint8_t* data, size_t size);

namespace {

using Decoder = bool (*)(const uint8_t*, size_t, Image*, ImageInfo*);

thread_local char t_reason[192];
thread_local char t_library[96];

const char* NameOf(Decoder decode) {
    if (decode == BmpDecode) return "BMP";
    if (decode == PngDecode) return "PNG";
    if (decode == JpegDecode) return "JPEG";
    return "TGA";
}

// Runs a decoder and, when it fails, says how far the file got: not an image, a header that does
// not hold, or pixel data that does not.
bool Run(Decoder decode, const uint8_t* d, size_t size, Image* out, ImageInfo* info) {
    t_library[0] = '\0';
    if (!decode) {
        snprintf(t_reason, sizeof t_reason,
                 size < 18 ? "only %zu bytes, too short for an image"
                           : "not a BMP, TGA, PNG or JPEG image (%zu bytes)",
                 size);
        return false;
    }
    if (decode(d, size, out, info)) {
        t_reason[0] = '\0';
        return true;
    }
    char library[sizeof t_library];
    snprintf(library, sizeof library, "%s", t_library);
    ImageInfo header;
    const bool headerHolds = out && decode(d, size, nullptr, &header);
    t_library[0] = '\0';
    const char* colon = library[0] ? ": " : "";
    if (!headerHolds)
        snprintf(t_reason, sizeof t_reason, "%s header cut short or invalid (%zu bytes)%s%s", NameOf(decode),
                 size, colon, library);
    else
        snprintf(t_reason, sizeof t_reason, "%s %u x %u: pixel data cut short or corrupt (%zu bytes)%s%s",
                 NameOf(decode), header.width, header.height, size, colon, library);
    return false;
}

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
    ImageInfo local;
    return Run(Sniff(d, size), d, size, nullptr, info ? info : &local);
}

bool ImageDecode(const void* data, size_t size, Image* out, ImageInfo* info) {
    if (!out) return false;
    const uint8_t* d = static_cast<const uint8_t*>(data);
    ImageInfo local;
    return Run(Sniff(d, size), d, size, out, info ? info : &local);
}

const char* ImageLastError() {
    return t_reason;
}

void ImageNoteLibraryError(const char* text) {
    snprintf(t_library, sizeof t_library, "%s", text ? text : "");
}

} // namespace plat
