// The widget layer's holders of device objects: the game core's font manager and the image
// renderer.
#pragma once

class DXFont;

// The font manager the game-core object keeps for the process's life; null before it exists.
DXFont* GetGameCoreFont();

namespace UI {
class ImageRender {
  public:
    static void OnLostDevice();
    static void OnResetDevice();
};
} // namespace UI
