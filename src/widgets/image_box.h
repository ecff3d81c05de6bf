// A picture in the widget tree: one image, or two it switches between, or a raw texture; it tracks
// hovering but takes no clicks, wheel or keys.
#pragma once

#include "widgets/element.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <memory>

struct IDirect3DTexture9;

namespace UI {

class ImageBox : public Element {
  public:
    ImageBox(int x, int y, int width, int height);

    void SetImage(ImagePtr image);
    // Both pictures; the first becomes current.
    void SetImages(ImagePtr first, ImagePtr second);
    // 1: the second picture, else the first.
    void Select(int second);
    // The other of the two pictures becomes current; returns it.
    ImagePtr Toggle();

    // Gives back the current picture and the first and second ones that differ from it.
    void Release() override;
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;
    void OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;

    ImagePtr image;
    ImagePtr firstImage;
    ImagePtr secondImage;
    int32_t hovered = 0;
    int32_t disabled = 0;
    std::shared_ptr<Element> spareElement;
    uint32_t colour = 0xFFFFFFFF;
    // Drawn instead of the current picture when set; not owned.
    IDirect3DTexture9* texture = nullptr;
    float scale = 1.0f;
    int32_t spare[4] = {};
};

} // namespace UI
