// What the texture loader does to a decoded image: colour keys, box-filter scaling, mip chains.
#pragma once

#include "image/image_decode.h"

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
void ImageBuildMips(const Image& top, int count, std::vector<Image>* levels);

} // namespace plat
