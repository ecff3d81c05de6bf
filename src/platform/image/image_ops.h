// What the texture loader does to a decoded image: colour keys, box-filter scaling, mip chains.
#pragma once

#include "image_decode.h"

namespace plat {

// Every pixel equal to key (all 32 bits, alpha included) becomes 0x00000000. Key 0 means no key.
// Applied to the decoded image, before any scaling or mip generation.
void ImageApplyColorKey(Image* image, uint32_t key);

// Box filter to width x height: each target pixel averages the source pixels its footprint
// covers (each channel separately, alpha not premultiplied). Growing a side repeats pixels.
bool ImageResize(const Image& src, int width, int height, Image* out);

// Levels of a full chain down to 1 x 1: 1 + floor(log2(max(width, height))).
int ImageMipCount(int width, int height);

// levels[0] = top, each next level half the size (at least 1) box-filtered from the previous.
// count 0 or above the full chain's length gives the full chain.
void ImageBuildMips(Image top, int count, std::vector<Image>* levels);

// Size and level arguments as the D3DX texture creation takes them.
constexpr uint32_t kImageSizeDefault = 0xFFFFFFFFu;        // D3DX_DEFAULT
constexpr uint32_t kImageSizeDefaultNonPow2 = 0xFFFFFFFEu; // D3DX_DEFAULT_NONPOW2
constexpr uint32_t kImageFromFile = 0xFFFFFFFDu;           // D3DX_FROM_FILE

// A decoded file made ready for a texture: what the file reports, and the levels to upload.
struct TextureImage {
    ImageInfo info;
    uint32_t format = 0; // the A8R8G8B8 or X8R8G8B8 format value the texture should use
    std::vector<Image> levels;
};

// The texture loader's whole pipeline: decode, colour key on the decoded pixels (alpha
// included; 0 = none), box-scale to width x height, then the mip chain.
// width/height: 0, kImageSizeDefault, kImageSizeDefaultNonPow2 or kImageFromFile take the file's
// own size, never rounded to a power of two. mipLevels: 0 or kImageSizeDefault = full chain,
// kImageFromFile = the file's own (one level: none of our formats stores more), n = at most n.
// The format has alpha when the file has alpha or a colour key is given.
bool ImageLoadTexture(const void* data, size_t size, uint32_t width, uint32_t height, uint32_t mipLevels,
                      uint32_t colorKey, TextureImage* out);

} // namespace plat
