// The widget layer's holders of device objects: the game core's font manager and the image
// renderer.
#pragma once

#include <memory>

class DXFont;
namespace DX {
class Effect;
}

// The font manager the game-core object keeps for the process's life; null before it exists.
DXFont* GetGameCoreFont();

namespace UI {
class Image;
// The image cache: an image loaded on first use, null when it cannot be read.
class ImageLoader {
  public:
    static Image* Load(const char* path);
};
class ImageRender {
  public:
    static void OnLostDevice();
    static void OnResetDevice();
    // The effect the renderer draws its images with (may be empty).
    static void SetEffect(std::shared_ptr<DX::Effect> effect);
    // Draws a cached image over a screen rectangle in a colour (alpha, red, green, blue).
    static void Draw(Image* image, int x, int y, int width, int height, unsigned colour);
};
} // namespace UI
