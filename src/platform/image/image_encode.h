// ARGB pixels into PNG and JPEG files (screenshots, test fixtures). Pixels are A8R8G8B8 words,
// top row first, `pitch` pixels apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// withAlpha writes an RGBA PNG; otherwise RGB (the alpha of X8R8G8B8 surfaces is meaningless).
bool PngEncode(const uint32_t* pixels, int width, int height, int pitch, bool withAlpha,
               std::vector<uint8_t>* out);
// Baseline JPEG, quality 1..100.
bool JpegEncode(const uint32_t* pixels, int width, int height, int pitch, int quality,
                std::vector<uint8_t>* out);

// Encodes (fileFormat kImageFilePng or kImageFileJpg) and writes to a Windows path through the
// layer's path resolution. The bytes go to a temporary name first and replace the target by a
// rename, so a crash never leaves a half-written file. Returns false on any failure.
bool ImageSaveFile(const char* winPath, uint32_t fileFormat, const uint32_t* pixels, int width, int height,
                   int pitch, bool withAlpha);

} // namespace plat
