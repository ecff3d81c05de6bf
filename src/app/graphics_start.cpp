#include "app/graphics_start.h"

#include "app/settings.h"
#include "app/winmain.h"
#include "engine/d3d_device.h"
#include "engine/render_pipeline.h"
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

int ResetTextureStages() {
    MainPipeline.colourOffsetR = MainPipeline.colourOffsetG = 0;
    MainPipeline.colourOffsetB = MainPipeline.colourOffsetA = 0;
    if (!lpD3DDevice) return 1;
    lpD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    lpD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    lpD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    lpD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    lpD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    lpD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    lpD3DDevice->SetTexture(0, nullptr);
    for (DWORD stage = 1; stage < 8; ++stage) {
        lpD3DDevice->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        lpD3DDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        lpD3DDevice->SetTexture(stage, nullptr);
    }
    return 1;
}
