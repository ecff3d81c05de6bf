/*
 * Starts the graphics and sound, draws the game frame and shuts both down again. InitD3D creates
 * the device first and then what is built on it; CloseD3d takes these down and releases the device
 * last. In between, smPlayD3D settles the final view, sets the lights and draws the world, the
 * effects and the interface in that order, and also picks the player's run flag and uses automatic
 * potions. The draws share state in MainPipeline, such as lights and colour offsets, so what is
 * set for one group must be cleared before the next.
 */
#include "app/graphics_start.h"

#include <algorithm>

#include "app/game_camera.h"
#include "app/hud_overlay.h"
#include "app/winmain.h"
#include "base/input_state.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "d3dx9.h"
#include "effects/master/effect_master.h"
#include "effects/objects/effect_services.h"
#include "engine/camera_state.h"
#include "engine/d3d_device.h"
#include "engine/dx/graphics_device.h"
#include "engine/dx/post_process.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "gamedata/motion_states.h"
#include "gdi.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "messages/net_services.h"
#include "net/smbios.h"
#include "sound/game_sound.h"
#include "sound/sound_buffers.h"
#include "units/unit_services.h"
#include "widgets/game_core.h"
#include "widgets/widget_device_objects.h"
#include "world/field_record.h"
#include "world/world_services.h"

// Keeps its last value when PushPlayerLight returns early: without darkness, without a player, or
// in an arena other than field 47.
int PlayerLightRange = 0;

namespace {

constexpr int kSplashWidth = 500;
constexpr int kSplashHeight = 300;
constexpr DWORD kSplashMs = 3000;
constexpr int kSideViewLookZ = 83638016;

UI::ImagePtr LowHpWarningImage;
// Set before loading, so a missing image is not looked for again in every frame.
bool LowHpWarningTried = false;

bool PlayerIsDead() {
    return PlayerUnit && PlayerUnit->motion && PlayerUnit->motion->stateCode == MOTION_STATE_DIE;
}

// Draws straight onto the window and blocks the thread for three seconds, even when the bitmap
// could not be loaded.
void ShowSplash(HWND window) {
    HDC windowDc = GetDC(window);
    HBITMAP splash = LoadBitmapA(AppInstance, "IDB_LOADING_JAPAN");
    if (!splash)
        Logger::Instance()->Log(LOG_ERROR, "Splash bitmap IDB_LOADING_JAPAN not shown (%s)",
                                GetLastError() == ERROR_INVALID_DATA ? plat::ImageLastError()
                                                                     : "file missing");
    HDC memory = CreateCompatibleDC(windowDc);
    if (splash && memory) {
        HGDIOBJ old = SelectObject(memory, splash);
        BitBlt(windowDc, WinSizeX / 2 - kSplashWidth / 2, WinSizeY / 2 - kSplashHeight / 2, kSplashWidth,
               kSplashHeight, memory, 0, 0, SRCCOPY);
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one goes back in first.
        SelectObject(memory, old);
    }
    Sleep(kSplashMs);
    if (memory) DeleteDC(memory);
    if (splash) DeleteObject(splash);
    ReleaseDC(window, windowDc);
}

// While the player is busy, a stamina between 1 and a quarter of the maximum leaves the flag as it
// is. With a maximum of 400, a busy runner keeps running from 100 down to 1, stops at 0 and may
// run again only above 100, which avoids flickering between the two.
void ChooseRunFlag() {
    smUNIT* p = PlayerUnit;
    if (!p || !PlayerInfo) return;
    const int stamina = GetPlayerStamina();
    const bool busy = lpTargetChar || lpTargetItem || LeftButtonHeld;
    if (!busy || stamina > PlayerInfo->staminaMax / 4) {
        p->runFlag = SideViewActive ? KeyboardControlRun : InterfaceMainBar::runFlag;
    } else if (stamina == 0) {
        p->runFlag = 0;
    }
}

void DrawLowHpWarning() {
    if (!SettingsWindow::Applied(SET_HP_LOW_WARNING) || !PlayerInfo) return;
    if (!LowHpWarningTried) {
        LowHpWarningTried = true;
        LowHpWarningImage = UI::ImageLoader::Load("image\\UI\\hud\\lowhpwarning.png");
    }
    const int life = GetPlayerLife();
    if (!LowHpWarningImage || life <= 0 || PlayerIsDead() || PlayerInfo->lifeMax <= 0) return;
    // The warning fades in below half life: 100 of 400 gives 0.5 - 0.25 = 0.25, an alpha of 63.
    // Since life is above 0 here, the image stays at most about half opaque.
    float a = 0.5f - float(life) / float(PlayerInfo->lifeMax);
    a = std::clamp(a, 0.0f, 1.0f);
    const unsigned alpha = unsigned(a * 255.0f);
    UI::ImageRender::Draw(LowHpWarningImage, 0, 0, WinSizeX, WinSizeY, (alpha << 24) | 0xFFFFFF);
}

void PressPotionKey(int key) {
    // The key counts as held only during the call, so code that reads the table later does not see
    // it pressed.
    KeyDownTable[key] = 1;
    InventoryWindow::KeyDown(key);
    KeyDownTable[key] = 0;
}

void UseAutomaticPotions() {
    const int keys = AutomaticPotionKeys();
    // Bits 0, 1 and 2 stand for life, stamina and mana and press the keys 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        if (keys & (1 << i)) PressPotionKey('1' + i);
}

} // namespace

// Gives back around the player the darkness that smPlayD3D takes off the area colour. By default
// the light is a quarter stronger than the darkness, so 40 gives 50; dungeons and field 47 use it
// unchanged. In a town only the range is stored and no light is pushed.
void PushPlayerLight(int darkness) {
    if (darkness <= 0 || !PlayerUnit) return;
    const smUNIT* p = PlayerUnit;
    const sFIELD* field = GetUnitField(p);
    int range = 66560;
    int strength = darkness + darkness / 4;
    int height = p->pY + 8192;
    bool light = true;
    if (field && field->FieldType == FIELD_TYPE_DUNGEON) {
        const int n = field->FieldNumber;
        range = (n == 44 || n == 48 || n == 49) ? 768000 : 102400;
        strength = darkness;
    } else if (field && field->FieldType == FIELD_TYPE_ARENA) {
        if (field->FieldNumber != 47) return; // no light, the range stays as it was
        range = 768000;
        strength = darkness;
        height = p->pY + 256000;
    } else if (field && field->FieldType == FIELD_TYPE_TOWN) {
        light = false;
    }
    PlayerLightRange = range;
    if (light) MainPipeline.PushLight(p->pX, height, p->pZ, strength, strength, strength, 0, range);
}

// Life, stamina and mana below their set shares of the maximum use the belt's potions.
int AutomaticPotionKeys() {
    if (!PlayerInfo || PlayerIsDead()) return 0;
    // The order of the rules sets the bits of the result, and so the belt key each one presses.
    const struct {
        int option;
        int current;
        int maximum;
    } rules[] = {
        {SET_HP_BOT, GetPlayerLife(), PlayerInfo->lifeMax},
        {SET_STM_BOT, GetPlayerStamina(), PlayerInfo->staminaMax},
        {SET_MP_BOT, GetPlayerMana(), PlayerInfo->manaMax},
    };
    int keys = 0;
    for (int i = 0; i < 3; ++i) {
        const int share = SettingsWindow::Applied(rules[i].option);
        // A share of 0 switches the rule off. With a maximum of 250 and a share of 30 the limit is
        // 75: 74 asks for a potion, 75 does not. The test runs in each drawn frame, so the request
        // repeats until the value is back at the limit.
        if (share != 0 && rules[i].current < rules[i].maximum * share / 100) keys |= 1 << i;
    }
    return keys;
}

// Returns 0 as soon as the device, the display mode or the post-processing fails. The calls after
// SetDisplayMode work with lpD3DDevice, so they cannot move before it.
int InitD3D(HWND window) {
    Logger::Instance()->Log(LOG_DEBUG, "InitD3D() - WinSizeX(%d)   WinSizeY(%d)   WinColBit(%d)", WinSizeX,
                            WinSizeY, WinColBit);
    ScreenCentreX = WinSizeX / 2;
    MainWindow = window;
    ScreenCentreY = WinSizeY / 2 - 59;
    // A 4:3 screen uses its width, 1024 for 1024x768. Other shapes use the width a 4:3 screen of
    // the same height would have: 1080 / 3 * 4 = 1440 for 1920x1080.
    ScreenFocal = (WinSizeX / 4 * 3 == WinSizeY) ? WinSizeX : WinSizeY / 3 * 4;

    bWindowed = WindowedMode;
    if (!CreateD3D()) {
        Logger::Instance()->Log(LOG_DEBUG, "CreateD3D() failed");
        return 0;
    }
    Logger::Instance()->Log(LOG_DEBUG, "CreateD3D() success");
    if (!SetDisplayMode(window, WinSizeX, WinSizeY, WinColBit)) {
        Logger::Instance()->Log(LOG_DEBUG, "SetDisplayMode() failed");
        return 0;
    }
    Logger::Instance()->Log(LOG_DEBUG, "SetDisplayMode() success");

    // The null tests keep objects from an earlier start; CloseD3d sets these pointers back to null
    // so that the next start makes new ones.
    if (!lpPostProcess) {
        lpPostProcess = new DXPostProcess();
        if (!lpPostProcess->Init()) return 0;
    }
    if (!lpD3DLine) D3DXCreateLine(lpD3DDevice, &lpD3DLine);
    GetSMBIOS(); // the firmware table is read once, during start-up
    DX::SetGraphicsDevice(lpD3DDevice);
    if (!lpGameCore) lpGameCore = new GameCore();
    lpGameCore->Init();
    LoadMinimapEffect();
    UI::ImageRender::SetEffect(lpMinimapEffect);
    SetDefaultRenderStates();
    InitTextureList();
    SetTextureQuality(SettingsWindow::Applied(SET_TEXTURE_QUALITY));

    ShowSplash(window);

    InitSoundTable(window);
    InitModelCaches();
    PlayerUnit = ResetCharObjectPool();
    return 1;
}

// Derives both distances from the eased fog distance: 1600 gives a far view of 4032 and a fog
// start of 1600 - 400 + 1152 = 2352. Without the far view both stay as they are and the result is
// 0.
int ApplyViewDistance() {
    if (!MainPipeline.farView) return 0;
    const int d = EasedFogDistance;
    FarViewDistance = d + 2432;
    FogStart = d - d / 4 + 1152;
    return 1;
}

// Leaves one plain stage, texture times the incoming colour, and switches off and unbinds the
// other seven, so states left by earlier draws do not reach the effects drawn next.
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

// The position and angles passed in are only a starting point: ground, easing and arena may move
// the position, and with a player present the look-at replaces pitch and heading.
int smPlayD3D(int x, int y, int z, int ax, int ay, int az) {
    ClearAndBeginScene();
    ApplyViewDistance();

    // Never look from under the ground of either loaded stage.
    for (smSTAGE* stage : PlayStagePair.stage) {
        if (!stage) continue;
        const int h = stage->TopHeight(x, z);
        // Lifts the eye 2048 world units, 8 map units, above the ground. The second stage is
        // tested against the height already raised by the first.
        if (y < h) y = h + 2048;
    }

    // Read once, so the colour offsets and the player's light below work from the same value.
    const int darkness = DarknessLevel;
    MainPipeline.colourOffsetR = AreaLightColor[0] - darkness;
    MainPipeline.colourOffsetG = AreaLightColor[1] - darkness;
    MainPipeline.colourOffsetB = AreaLightColor[2] - darkness;
    MainPipeline.colourOffsetA = 0;

    if (CameraModeChangeUntil && CameraModeChangeUntil < GameClock) CameraModeChangeUntil = 0;
    if (lpD3DDevice) lpD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);

    // The camera rises with the player; a low, close camera drops toward the player's head.
    const bool lowClose = CameraPitch <= 40 && CameraDistance <= 100;
    y += 8192;
    if (lowClose) y += (CameraDistance - 110) * 256;
    // Set even when following is off. The logic step goes on easing toward it, so the view does
    // not start from an old place when following returns.
    EasedCameraTarget = {x, y, z};
    if (CameraAutoFollow) {
        EaseCameraPoint();
        x = EasedCameraPoint.x;
        y = EasedCameraPoint.y;
        z = EasedCameraPoint.z;
    }

    if (PlayerUnit) {
        const smUNIT* p = PlayerUnit;
        int targetY = p->pY + 8192;
        if (lowClose) targetY += (100 - CameraDistance) * 256;
        smLOOKAT look{};
        const sFIELD* field = GetUnitField(p);
        if (field && field->FieldType == FIELD_TYPE_ARENA) {
            // ArenaCamera: height, z, lowest and highest x.
            const int32_t* arena = field->ArenaCamera;
            // std::clamp needs its upper bound to be no lower than its lower one; the std::max
            // ensures that when the field's two x limits are the wrong way round.
            x = std::clamp(p->pX, arena[2] * 256, std::max(arena[2], arena[3]) * 256);
            y = arena[0] + 20480;
            z = arena[1] * 256;
            // Eye and look-at point share the same x, so the view does not turn as the player
            // moves along the arena.
            smSetLookAt(&look, x, y, z, x, p->pY, kSideViewLookZ);
            // StepCameraControl reads this in the next logic step and sends the keys to the
            // player; ChooseRunFlag reads it later in this frame.
            SideViewActive = 1;
        } else {
            smSetLookAt(&look, x, y, z, p->pX, targetY, p->pZ);
            SideViewActive = 0;
        }
        MainPipeline.SetViewMatrix(x, y, z, &look.view);
        ax = look.pitch;
        ay = look.heading;
    }

    // Lights of the last frame must go before the player's is pushed, or they would pile up.
    MainPipeline.DropDynamicLights();
    PushPlayerLight(darkness);

    if (lpPostProcess) lpPostProcess->Begin();
    SubmitFadingLights();
    DrawSky(x, y, z, ax, ay, az);
    // Worked out once, so the switch-off after the world matches the switch-on before it.
    const bool fog = MainPipeline.hwFogOn && MainPipeline.hwFogReady;
    if (fog && lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);

    MainPipeline.staticLightingOn = 1;
    DrawWorld(x, y, z, ax, ay, az);
    // Static lighting is off for the stage pair alone and comes back on for the translucent
    // character passes.
    MainPipeline.staticLightingOn = 0;
    DrawStagePair(x, y, z, ax, ay, az);
    MainPipeline.staticLightingOn = 1;
    DrawCharTranslucentPasses();

    MainPipeline.DropStaticLights();
    if (fog && lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
    MainPipeline.DropDynamicLights();
    // From here on shadows, effects and interface are drawn without the area's colour and
    // darkness.
    MainPipeline.colourOffsetR = MainPipeline.colourOffsetG = 0;
    MainPipeline.colourOffsetB = MainPipeline.colourOffsetA = 0;

    DrawCharShadows(x, y, z, ax, ay, az);
    ResetTextureStages();
    DrawEffectSystems(x, y, z, ax, ay, az);
    EffectMaster::Draw(x, y, z, ax, ay, az);
    DrawCharGlows(x, y, z, ax, ay, az);

    if (GuideMapState > 0)
        DrawGuideMap();
    else if (InterfaceMainBar::minimapShown)
        DrawMiniMap();

    ChooseRunFlag();

    MainPipeline.UseAngleView();
    // Ends before the warning and the HUD, which therefore lie over the processed picture; the
    // maps above are still part of it.
    if (lpPostProcess) lpPostProcess->End();

    DrawLowHpWarning();
    UseAutomaticPotions();

    HudAnchor = {HoverLabelPoint.x - 32, HoverLabelPoint.y};
    if (GuideMapState > 0)
        DrawGuideMapHud();
    else
        DrawHud();

    EndSceneAndPresent();
    NextTextureFrame();
    return 1;
}

// The objects the start made live until here: the post-processing, the line, the hub and the
// shared device wrapper go with the device.
int CloseD3d() {
    // Units, sound and textures go first, while the device still exists.
    FreeCharObjectPool();
    CloseSound();
    CloseTextureList();
    delete lpPostProcess;
    lpPostProcess = nullptr;
    if (lpD3DLine) {
        lpD3DLine->Release();
        lpD3DLine = nullptr;
    }
    delete lpGameCore;
    lpGameCore = nullptr;
    // Mend: the low-life overlay's texture was made on this device and would outlive it; a later
    // start would draw it from the released device. The next start loads it anew.
    UI::ImageLoader::Release(LowHpWarningImage);
    LowHpWarningTried = false;
    // The shared effect holds the device: kept to the process's end, it would let the device go
    // among the static destructors, after the rasterizer's workers it joins are gone.
    UI::ImageRender::SetEffect(nullptr);
    lpMinimapEffect.reset();
    DX::ReleaseGraphicsDevice();
    ReleaseDirect3D();
    return 1;
}
