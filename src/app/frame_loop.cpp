// One frame: the fixed logic steps caught up from an accumulator, the game-core update, at most
// one draw under the frame cap, the replay of held-back messages and the background sleep.
#include "app/frame_loop.h"

#include "app/frame_rate.h"
#include "app/game_camera.h"
#include "app/graphics_start.h"
#include "app/shell_services.h"
#include "app/winmain.h"
#include "app/wnd_proc.h"
#include "base/game_timer.h"
#include "base/input_state.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "base/system_info.h"
#include "clan/clan_services.h"
#include "d3d9.h"
#include "effects/objects/effect_services.h"
#include "engine/camera_state.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_effects.h"
#include "engine/render_pipeline.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/party_window.h"
#include "messages/net_services.h"
#include "screens/start_boxes.h"
#include "screens/start_screens.h"
#include "sound/bgm_stream.h"
#include "sound/sound_services.h"
#include "units/unit_services.h"
#include "widgets/game_core.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

double StepAccumulatorMs = 0.0;
DWORD LastDrawTick = 0;

namespace {

constexpr float kFieldOfView = 0.7139983f;
constexpr int GAME_START_ATTACK_LOCK_STEPS = 700;

void GameStep() {
    StepCameraControl();
    UpdateNetwork();
    GamePlayMain();
    MainEffectSystems();
    if (GuideMapState) MainGuideMap();
    GameClock = GetTickCount();
    EaseCameraAndFog();
}

void SetScreenCentre() {
    ScreenCentreX = WinSizeX / 2;
    ScreenCentreY = WinSizeY / 2;
}

// GAME_CAMERA="pitch,distance[,yaw]" starts the game view from a given camera (recording the
// benchmark frames of the game view from set places). The camera is then turned by hand: the
// fixed mode the game starts in would put its own pitch and distance in place.
void ApplyCameraSwitch() {
    const char* env = std::getenv("GAME_CAMERA");
    int pitch = 0, distance = 0, yaw = -1;
    if (!env || std::sscanf(env, "%d,%d,%d", &pitch, &distance, &yaw) < 2) return;
    InterfaceMainBar::cameraMode = CAMERA_MODE_MANUAL;
    CameraPitch = CameraPitchDrawn = pitch;
    CameraPitchGoal = CAMERA_NO_PITCH_GOAL;
    CameraDistance = CameraDistanceDrawn = distance;
    CameraZoomGoal = 0;
    if (yaw >= 0) CameraYaw = yaw & 4095;
}

// GAME_FRAME_CAP_MS=N caps the drawing at one frame per N ms (measuring the client at a fixed rate).
void ApplyFrameCapSwitch() {
    if (const char* env = std::getenv("GAME_FRAME_CAP_MS")) {
        const int ms = std::atoi(env);
        if (ms >= 1 && ms <= 1000) FrameCapMs = ms;
    }
}

} // namespace

bool IsForegroundWindow() {
    return GetForegroundWindow() == MainWindow;
}

double FrameElapsedMs() {
    static bool started = false;
    static float frequency = 1.0f;
    static bool multiProcessor = false;
    static LONGLONG previous = 0;
    LARGE_INTEGER counter;
    if (!started) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        frequency = f.QuadPart > 0 ? static_cast<float>(f.QuadPart) : 1.0f;
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        multiProcessor = si.dwNumberOfProcessors > 1;
        QueryPerformanceCounter(&counter);
        previous = counter.QuadPart;
        started = true;
    }
    // Counters of different processors need not agree: read it on the first one.
    DWORD_PTR oldMask = 0;
    if (multiProcessor) oldMask = SetThreadAffinityMask(GetCurrentThread(), 1);
    QueryPerformanceCounter(&counter);
    if (multiProcessor) SetThreadAffinityMask(GetCurrentThread(), oldMask);
    double result =
        static_cast<double>(counter.QuadPart - previous) * 1000.0 / static_cast<double>(frequency);
    previous = counter.QuadPart;
    return result;
}

void RunModeStep() {
    switch (GameMode) {
    case 1:
        if (MainStartScreens() == 1) SetGameMode(2);
        break;
    case 2:
        GameStep();
        if (GuideMapState) {
            RunInterfaceFrame();
        } else {
            MapMouseToInterface(&MousePosX, &MousePosY, 1);
            MainInterface();
            MapMouseToInterface(&MousePosX, &MousePosY, 0);
        }
        if (ZezovuroDataLoaded) MainZezovuroAnims();
        break;
    default:
        break;
    }
    EndKeyStep();
}

void StepAndRender() {
    DWORD now = GetTickCount();
    FrameMouseX = MousePosX;
    FrameMouseY = MousePosY;

    StepAccumulatorMs += FrameElapsedMs();
    // No upper bound: after a stall every missed step is caught up.
    while (StepAccumulatorMs >= kStepTestMs) {
        RunModeStep();
        StepAccumulatorMs -= kStepTakeMs;
    }

    if (lpGameCore && lpGameCore->frameTimer)
        lpGameCore->Update(static_cast<float>(lpGameCore->frameTimer->GetElapsedTime()));

    // The cap compares the time since the last draw, so it keeps working when the tick count wraps.
    if (FrameCapMs >= 1 && FrameCapMs <= 1000 && now - LastDrawTick < static_cast<DWORD>(FrameCapMs)) return;
    LastDrawTick = now;

    if (GameMode == 1) {
        DrawStartScreens();
        return;
    }
    if (GameMode != 2) return;
    GameCamera camera;
    ComputeFrameCamera(&camera);
    EnterCriticalSection(&RenderLock);
    LockTextureList();
    smPlayD3D(camera.x, camera.y, camera.z, camera.angleX & 4095, camera.angleY & 4095, camera.angleZ & 4095);
    FinishFrameCamera();
    UnlockTextureList();
    LeaveCriticalSection(&RenderLock);
    NoteFrameDrawn();
}

void RunFrame() {
    EnterCriticalSection(&FrameLock);
    HandleDeviceLost();
    StepAndRender();
    ReplayHeldMessages();
    LeaveCriticalSection(&FrameLock);
    plat::NoteFrame();
    if (!IsForegroundWindow()) {
        RightButtonHeld = 0;
        Sleep(static_cast<DWORD>(BackgroundSleepMs));
    }
}

int SetGameMode(int mode) {
    int old = GameMode;
    GameMode = mode;
    Logger::Instance()->Log(LOG_GAME, "Game mode %d -> %d", old, mode);
    PlayerInfo = PlayerUnit ? &PlayerUnit->smCharInfo : nullptr;

    if (old == 1) {
        DestroyStartScreens();
        FreeImageMaterials();
        SetFogAndClearColor(0, 0, 0);
    } else if (old == 2) {
        CloseGame();
    }

    switch (mode) {
    case 1: {
        int width, height;
        GetBackBufferSize(&width, &height);
        SetProjection(kFieldOfView, width, height, 20.0f, 4000.0f);
        MainPipeline.AllocateBuffers(SettingsWindow::Applied(SET_CAMERA_SHAKE));
        CreateImageMaterials();
        MainPipeline.SetMaterials(ImageMaterials);
        LoadEffectData();
        ShowLogo();
        CreateStartScreens();
        int ratio = SettingsWindow::Applied(SET_RATIO);
        MainPipeline.clipFactorY = (ratio == 2 || ratio == 3) ? 683 : 860; // 16:9 and 16:10
        ApplyFrameCapSwitch();
        SetScreenCentre();
        ResetCameraModeChange();
        SetCameraShakeOff();
        break;
    }
    case 2:
        if (MainPipeline.farView) {
            MainPipeline.viewRangeLevel = 22;
            MainPipeline.UpdateFogRange();
        }
        StartGame();
        StartFrameRateLog();
        SetCameraShakeOff();
        break;
    default:
        SetCameraShakeOff();
        break;
    }
    return 1;
}

int StartGame() {
    GameClock = GetTickCount();
    CreateImageMaterials();
    MainPipeline.SetMaterials(ImageMaterials);
    LoadEffectData();
    {
        const char* name = PlayerInfo ? PlayerInfo->szName : "";
        CreatePartyListFile(LoginAccount, name);
        LoadPartyLists(LoginAccount, name);
    }
    InitMotionMask();
    ResetSky();
    InitStartField();
    InitGamePlay();
    LoadRenderEffects();
    InitInterface();
    // The start screens' image set was freed on the way here: the balloons and name plates take
    // their skin from the game's set, or they draw other pictures under the numbers they kept.
    LoadBalloonImages();
    UiScaleX = static_cast<float>(WinSizeX / 800.0);
    UiScaleY = static_cast<float>(WinSizeY / 600.0);
    InitGuideMap();
    LoadFontImage();
    StartCameraEasingAtPlayer();
    ApplyCameraSwitch();
    ResetStartMessageBoxes();
    MainPipeline.clipFactorY = 683;
    SetScreenCentre();
    ScreenFocal = (WinSizeX / 4 * 3 == WinSizeY) ? WinSizeX : WinSizeY / 3 * 4;
    SetTextureLoadingOn(1);
    LoadPendingTextures();
    if (SettingsWindow::Applied(SET_SOUND)) {
        // A field whose music is silence (-1) stays silent: the desert track is only for no field.
        int music = 0;
        if (GetFirstStageFieldMusic(&music)) {
            PlayBgmNow(music);
        } else {
            OpenBgm("wav\\bgm\\Field - Desert - Pilgrim.bgm");
            PlayBgm();
        }
    }
    if (PlayerUnit) {
        PlayUnitMotionSound(PlayerUnit);
        StartEffectObject(PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ, 500, 1);
    }
    // Ten seconds after the arrival the player may not attack (and shows the lock's tint).
    AttackLockSteps = GAME_START_ATTACK_LOCK_STEPS;
    ActiveChatEdit = nullptr;
    WhisperTarget[0] = 0;
    WhisperTargetLength = 0;
    ClearPartyWindow();
    SetClanChatInputOn(0);
    SendMessageA(ChatEdit, EM_LIMITTEXT, 78, 0);
    LeftButtonHeld = 0;
    RightButtonHeld = 0;
    MiddleButtonHeld = 0;
    for (int i = 0; i < 2; ++i) {
        if (smUNIT* unit = TakePooledCharObject(PlayerUnit)) {
            PlayerUnit = unit;
            PlayerInfo = &unit->smCharInfo;
        }
    }
    SetImeOpen(0);
    SetBalloonBoxMode(1);
    StartTalkSoundDownload();
    return 1;
}

int CloseGame() {
    CloseGamePlay();
    CloseSky();
    CloseStagePair();
    CloseInterface();
    FreeImageMaterials();
    StopTalkSoundDownload();
    if (ZezovuroDataLoaded) ReleaseZezovuroData();
    return 1;
}

int CreateStartScreens() {
    // The login texts of an earlier opening must not reach the new screens (the password lives in
    // the opening screen itself and goes with it).
    std::memset(LoginAccount, 0, sizeof LoginAccount);
    LoadCursorImages();
    lpCharSelectScreen = new CharSelectScreen();
    lpOpeningScreen = new OpeningScreen();
    if (StartScreenState == 1)
        lpOpeningScreen->Init();
    else if (StartScreenState == 2)
        lpCharSelectScreen->Init();
    StartScreenDrawPending = 1;
    StartScreenReady = 0;
    return 1;
}

int MainStartScreens() {
    if (!lpOpeningScreen || !lpCharSelectScreen) return 0;
    if (StartScreenState == 1) {
        if (lpOpeningScreen->Main() == 2) {
            lpCharSelectScreen->Init();
            StartScreenState = 2;
        }
        return 0;
    }
    StartScreenState = 2;
    int r = lpCharSelectScreen->Main();
    if (r == 2) {
        lpOpeningScreen->Init();
        StartScreenState = 1;
    } else if (r == 3) {
        StartScreenReady = 1;
    }
    // The game starts only after one frame has been drawn without the cursor.
    if (StartScreenReady && !StartScreenDrawPending) {
        StartScreenState = 0;
        StopAllWavs();
        StopBgm();
        SetWindowTextA(ChatEdit, "");
        return 1;
    }
    return 0;
}

int DrawStartScreens() {
    if (!lpOpeningScreen || !lpCharSelectScreen) return 0;
    ClearAndBeginScene();
    if (StartScreenState == 1)
        lpOpeningScreen->Draw();
    else if (StartScreenState == 2)
        lpCharSelectScreen->Draw();
    if (lpD3DDevice && !StartScreenReady) DrawMouseCursor();
    EndSceneAndPresent();
    if (StartScreenReady) StartScreenDrawPending = 0;
    return 1;
}

void DestroyStartScreens() {
    delete lpOpeningScreen;
    lpOpeningScreen = nullptr;
    delete lpCharSelectScreen;
    lpCharSelectScreen = nullptr;
}

void ShowLogo() {
    IDirect3DTexture9* logo = LoadImageTexture("Image\\Logo.bmp");
    if (!logo) return;
    ClearAndBeginScene();
    DrawClippedImage(WinSizeX / 2 - 250, WinSizeY / 2 - 150, logo, 0, 0, 500, 300, 777);
    Sleep(600);
    logo->Release();
    EndSceneAndPresent();
}
