#include "engine/device_placeholder.h"

#include "app/winmain.h"
#include "present.h"

#include <vector>

// PLACEHOLDER: waits for the Direct3D device layer; there is no device.
IDirect3DDevice9* lpD3DDevice = nullptr;

// PLACEHOLDER: waits for the device layer's loss test and reset.
int HandleDeviceLost() {
    return 1;
}

// PLACEHOLDER: waits for the device layer; the scene is an empty black frame.
int ClearAndBeginScene() {
    return 1;
}

// PLACEHOLDER: waits for the device layer; shows a black frame of the window's size so that a
// real window is not left undrawn.
int EndSceneAndPresent() {
    plat::PresentFn present = plat::GetPresentFn();
    if (!present || WinSizeX <= 0 || WinSizeY <= 0 || WinSizeX > 8192 || WinSizeY > 8192) return 0;
    static std::vector<uint32_t> frame;
    frame.assign(static_cast<size_t>(WinSizeX) * static_cast<size_t>(WinSizeY), 0xFF000000u);
    present(MainWindow, frame.data(), WinSizeX, WinSizeY, WinSizeX);
    return 0;
}

// PLACEHOLDER: waits for the device's present parameters; the back buffer is the window's size.
void GetBackBufferSize(int* width, int* height) {
    *width = WinSizeX;
    *height = WinSizeY;
}
