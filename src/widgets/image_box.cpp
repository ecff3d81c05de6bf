/*
 * Holds the current picture of a box, switches it, draws it and gives it back. SetImages, Select
 * and Toggle make the current picture a second pointer to one of the pair, without a new count in
 * the image cache. Release relies on that sharing.
 */
#include "widgets/image_box.h"

#include <algorithm>
#include <utility>

namespace UI {

ImageBox::ImageBox(int x, int y, int width, int height) : Element(x, y, width, height) {}

void ImageBox::SetImage(ImagePtr value) {
    image = std::move(value);
}

void ImageBox::SetImages(ImagePtr first, ImagePtr second) {
    firstImage = std::move(first);
    secondImage = std::move(second);
    image = firstImage;
}

void ImageBox::Select(int second) {
    image = second == 1 ? secondImage : firstImage;
}

ImagePtr ImageBox::Toggle() {
    image = image == firstImage ? secondImage : firstImage;
    return image;
}

void ImageBox::Release() {
    // A picture of the pair that is also current is skipped here and counted down once, by the
    // last line; the resets then only drop the leftover pointer.
    if (firstImage != image) ImageLoader::Release(firstImage);
    if (secondImage != image) ImageLoader::Release(secondImage);
    firstImage.reset();
    secondImage.reset();
    ImageLoader::Release(image);
}

void ImageBox::Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) {
    if (!visible) return;
    int w = std::min(width, clipWidth), h = std::min(height, clipHeight);
    // The clip shortens the source rectangle, which is measured before scaling, so it applies at
    // scale 1 only: width 100 under a clip of 60 draws 60 pixels, but all 100 at scale 2.
    if (scale != 1.0f) {
        w = width;
        h = height;
    }
    const int left = parentX + x, top = parentY + y;
    if (texture)
        ImageRender::DrawTextureScaled(texture, left, top, w, h, cutX, cutY, colour, scale, 0.0f);
    else
        ImageRender::DrawImage(image, left, top, w, h, cutX, cutY, colour, scale, 0.0f, 16);
}

void ImageBox::OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                           int cutY) {
    if (!visible || disabled || !mouse) return;
    hovered = PointerInLeaf(mouse, parentX + x, parentY + y, std::min(width, clipWidth),
                            std::min(height, clipHeight), cutX, cutY)
                  ? 1
                  : 0;
}

} // namespace UI
