// Image files into 32-bit ARGB pixels (A8R8G8B8 words, top row first), the common ground of the
// texture loader and the screenshot writer. BMP and TGA have our own decoders; PNG and JPEG go
// through libpng and libjpeg. Every decoder reads from a memory buffer and never outside it:
// truncated or malformed input fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// File formats, numbered as the D3DX image-file-format values.
enum : uint32_t { kImageFileBmp = 0, kImageFileJpg = 1, kImageFileTga = 2, kImageFilePng = 3 };

// Pixel formats a file can report, numbered as the Direct3D format values.
enum : uint32_t {
    kImageFmtR8G8B8 = 20,
    kImageFmtA8R8G8B8 = 21,
    kImageFmtX8R8G8B8 = 22,
    kImageFmtR5G6B5 = 23,
    kImageFmtX1R5G5B5 = 24,
    kImageFmtA1R5G5B5 = 25,
    kImageFmtA4R4G4B4 = 26,
    kImageFmtX4R4G4B4 = 30,
    kImageFmtP8 = 41,
    kImageFmtL8 = 50,
    kImageFmtA8L8 = 51,
};

// What a file says about itself (the D3DXIMAGE_INFO subset a file determines).
struct ImageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;     // kImageFmt*
    uint32_t fileFormat = 0; // kImageFile*
    bool hasAlpha = false;   // the file carries an alpha channel; without one decoded alpha is 255
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // A8R8G8B8, top row first, width pixels per row
};

// Largest side we accept from a file; larger claims are treated as corrupt.
constexpr uint32_t kImageMaxSide = 16384;
// Largest pixel count we decode (a 8192 x 8192 texture).
constexpr uint64_t kImageMaxPixels = 8192ull * 8192ull;

// The file's format by its content: "BM" is a BMP whatever the file is named, then the PNG and
// JPEG signatures; anything else that parses as a TGA header is a TGA.
bool ImageGetInfo(const void* data, size_t size, ImageInfo* info);
// Decodes any of the four formats; info (optional) receives what ImageGetInfo reports.
bool ImageDecode(const void* data, size_t size, Image* out, ImageInfo* info = nullptr);
// Why the calling thread's last ImageGetInfo or ImageDecode failed, in a few words ("BMP 64 x 64:
// pixel data cut short or corrupt"); empty after a success.
const char* ImageLastError();
// The decoders' hook for what a library said about a failure (kept with the reason).
void ImageNoteLibraryError(const char* text);

// The single-format decoders; out may be null to read the header only.
bool BmpDecode(const uint8_t* data, size_t size, Image* out, ImageInfo* info);
bool TgaDecode(const uint8_t* data, size_t size, Image* out, ImageInfo* info);
bool PngDecode(const uint8_t* data, size_t size, Image* out, ImageInfo* info);
bool JpegDecode(const uint8_t* data, size_t size, Image* out, ImageInfo* info);

} // namespace plat
