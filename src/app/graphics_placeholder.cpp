#include "app/graphics_placeholder.h"

#include "engine/device_placeholder.h"

// PLACEHOLDER: waits for the game draw's side-view camera.
int SideViewActive = 0;

// PLACEHOLDER: waits for the graphics start (device, post-processing, object layer, game core,
// splash); goes on without a device.
int InitD3D(HWND) {
    return 1;
}

// PLACEHOLDER: waits for the game draw; shows an empty frame.
int smPlayD3D(int, int, int, int, int, int) {
    ClearAndBeginScene();
    EndSceneAndPresent();
    return 1;
}

// PLACEHOLDER: waits for the graphics stop (unit models, sound, textures, device, fonts).
int CloseD3d() {
    return 1;
}
