#include "app/graphics_placeholder.h"

#include "app/settings.h"
#include "app/winmain.h"
#include "engine/d3d_device.h"
#include "engine/texture_list.h"
#include "sound/game_sound.h"
#include "sound/sound_buffers.h"

// PLACEHOLDER: waits for the game draw's side-view camera.
int SideViewActive = 0;

// PLACEHOLDER: waits for the graphics start (post-processing, line, object layer, game core,
// splash); until then it brings up the device, its base states, the texture list and the
// sound table.
int InitD3D(HWND window) {
    bWindowed = WindowedMode;
    if (!CreateD3D()) return 0;
    if (!SetDisplayMode(window, WinSizeX, WinSizeY, WinColBit)) return 0;
    SetDefaultRenderStates();
    InitTextureList();
    SetTextureQuality(SettingsWindow::Applied(SET_TEXTURE_QUALITY));
    InitSoundTable(window);
    return 1;
}

// PLACEHOLDER: waits for the game draw; shows an empty frame.
int smPlayD3D(int, int, int, int, int, int) {
    ClearAndBeginScene();
    EndSceneAndPresent();
    return 1;
}

// PLACEHOLDER: waits for the graphics stop (unit models); releases the sound, the textures and
// the device.
int CloseD3d() {
    CloseSound();
    CloseTextureList();
    ReleaseDirect3D();
    return 1;
}
