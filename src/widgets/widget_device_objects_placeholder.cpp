#include "widgets/widget_device_objects.h"

// PLACEHOLDER: waits for the game-core object and its font manager.
DXFont* GetGameCoreFont() {
    return nullptr;
}

namespace UI {
// PLACEHOLDER: waits for the image renderer (its sprites and effect).
void ImageRender::OnLostDevice() {}
// PLACEHOLDER: waits for the image renderer.
void ImageRender::OnResetDevice() {}
// PLACEHOLDER: waits for the image renderer; it keeps no effect yet.
void ImageRender::SetEffect(std::shared_ptr<DX::Effect>) {}
} // namespace UI

// PLACEHOLDER: waits for the widget layer's image cache; no image is loaded.
UI::Image* UI::ImageLoader::Load(const char*) {
    return nullptr;
}
// PLACEHOLDER: waits for the widget layer's image renderer; nothing is drawn.
void UI::ImageRender::Draw(Image*, int, int, int, int, unsigned) {}
