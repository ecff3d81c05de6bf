// The login screen: the intro flight over the opening stage, the logo and login panel fading in,
// the account and password fields, the login-server and game-server lists, and the fades.
#include "interface/option_window_images.h"
#include "base/input_state.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/server_addresses.h"
#include "d3d9.h"
#include "effects/master/live_effects.h"
#include "effects/master/sky_particles.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "engine/ase_stage.h"
#include "engine/camera_state.h"
#include "engine/camera_track.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/stage_objects.h"
#include "engine/texture_list.h"
#include "messages/chat_input.h"
#include "net/server_links.h"
#include "screens/balloons.h"
#include "screens/screen_input.h"
#include "screens/settings_file.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "sound/bgm_stream.h"
#include "sound/sound_buffers.h"
#include "units/unit.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs the login screen through two functions called in turn: Main steps the flight, timers, fades
// and clicks, and Draw paints, but also handles the intro skip and copies the edit control into
// the account or password. `state` and `shownState` carry the screen from 1 (intro) to 2 (login
// panel), 5 (login servers) and 3 (game servers), with shown state 4 while the picture fades out
// after a game server has accepted. The constructor loads the stage and pictures, and Init resets
// the run state without loading them again. Leaving, for the game or to quit, waits until
// `blackReached` and `fadeDirection` are both 1. While `waiting` is set, Main hands each step to
// HandleWaiting, which reads the servers' answers.
char LoginAccount[LOGIN_ACCOUNT_SIZE];
// Empty means that no page is set; the New button then shows a notice and the game keeps running.
char NewAccountPage[256];

namespace {

// The shooting stars' points are turned by the camera matrix and scaled down by this shift, which
// keeps them nearer than the matrix's own scale would.
constexpr int STAR_TURN_SHIFT = 11;

// The order is that of the OPENING_ indices. The logo parts are reached as OPENING_LOGO1 + n and a
// button's hovered picture as the plain one's index + 1, so neither group may be split or
// reordered.
const char* const OpeningImageFiles[OPENING_IMAGE_COUNT] = {
    "StartImage\\Opening\\GameLogo1.tga",    "StartImage\\Opening\\GameLogo2.tga",
    "StartImage\\Opening\\GameLogo3.tga",    "StartImage\\Opening\\GameLogo4.tga",
    "StartImage\\Opening\\GameLogo5.tga",    "StartImage\\Opening\\GameLogo6.tga",
    "StartImage\\Opening\\SelectChanel.tga", "StartImage\\Opening\\S_login_.tga",
    "StartImage\\Opening\\S_login.tga",      "StartImage\\Opening\\S_New_.tga",
    "StartImage\\Opening\\S_New.tga",        "StartImage\\Opening\\S_Exit_.tga",
    "StartImage\\Opening\\S_Exit.tga",       "StartImage\\Opening\\veradun_txt.tga",
    "StartImage\\Login\\BlackBox.tga",       "StartImage\\Login\\WhiteBox.tga",
};

// One line of text for a value of errorMessage. xOffset counts from baseX, the left edge of the
// centred 800 x 600 area, and lineWidth goes to the balloon as it is.
struct LoginMessage {
    int number;
    const char* text;
    int xOffset;
    int lineWidth;
};
// Most numbers come from LoginResultMessage, for example result -3 gives message 4; 1, 7, 8 and 9
// are also set directly by the screen's own steps. A number without a row draws no balloon, yet it
// still holds back input until Main's error timer clears it.
const LoginMessage LoginMessages[] = {
    {1, "Không thể kết nối với máy chủ ", 295, 0},
    {2, "     Vui lòng nhập lại ID    ", 295, 0},
    {3, " Vui lòng nhập lại mật khẩu  ", 295, 0},
    {4, "ID này đã bị khóa, kiểm tra ở Website", 205, 0},
    {5, "  ID này hiện đang bị sử dụng  ", 295, 0},
    {7, "  Phiên bản không phù hợp   ", 295, 0},
    {8, "      Máy chủ bị đầy        ", 295, 0},
    {9, "    Mất kết nối với máy chủ     ", 275, 0},
    {10, "   Thời gian cho phép đã hết  ", 295, 0},
    {11, "   Thời gian cho phép đã hết  ", 295, 0},
    {12, " Tài khoản chưa được kích hoạt ", 295, 0},
    {13, "Máy chủ quá tải!!!, vui lòng thử lại sau.", 275, 0},
    {14, " vui lòng thử lại sau... ", 295, 0},
    {15, "Bạn đã nhập mật khẩu quá 3 lần, vui lòng xem ở web.", 285, 30},
    {16, "Không có thể sử dụng kí tự đặc biệ trong mật khẩu.", 285, 30},
    {17, "Độ tuổi nhỏ hơn 12 tuổi cho phép", 285, 30},
    {18, "Kết nối bị từ chối", 285, 30},
    {23, "Kết nối bị từ chối mãi mãi", 295, 0},
    {24, "   Kết nối bị từ chối  ", 295, 0},
    {25, "  Địa chỉ IP bị từ chối kết nối  ", 295, 0},
};
constexpr char WAITING_TEXT[] = "Kết nối đang được thiết lập....";

constexpr int SOUND_CLICK = 3;
constexpr int FONT_COLUMN_PIXELS = 6; // one column of the start screens' font
constexpr int SOUND_ROW = 12;
constexpr int FIELD_MAX = 30;
// Used only as PLAYER_LEAD / 2048, which is exactly 55: the factor on the third row of
// cameraMatrix that puts the player unit ahead of the camera.
constexpr int PLAYER_LEAD = 112640;

void PlayStartSound(int slot) {
    PlayWav(slot, 0, 400, 2205);
}

// True for as long as the button is held, not just at the moment of the press. Callers pair it
// with clickLock so that one press acts once.
bool MousePressed() {
    return LeftButtonHeld != 0;
}

bool AnyKeyDown() {
    for (BYTE k : KeyDownTable)
        if (k == 1) return true;
    return false;
}

// Stretches a 32 x 32 piece of the picture over the whole window; used for the black fade and the
// white flash.
void DrawFullScreen(int image, int alpha) {
    DrawImagePart(image, 0, 0, float(WinSizeX), float(WinSizeY), 0, 0, 32, 32, alpha);
}

// The text broken into lines of at most `columns` at its blanks (a word longer than a line is cut),
// every line but the last filled out with blanks to the full width: the notice box cuts its text
// at that width, so its lines end where the words do. Into out (size bytes).
void WrapAtWords(const char* text, int columns, char* out, size_t size) {
    std::string wrapped, line;
    // Ends the current line. With 10 columns "hello world" needs 5 + 1 + 5 = 11, so "hello" is
    // padded to 10 with blanks and "world" starts the next line; the last line gets no padding.
    auto endLine = [&](bool last) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!last) line.resize(static_cast<size_t>(columns), ' ');
        wrapped += line;
        line.clear();
    };
    const char* p = text;
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        // Reached when the text ends in blanks: there is no further word, and going on would add
        // an empty one.
        if (end == p) break;
        std::string word(p, end);
        p = end;
        // Whole characters only: the font counts one column for each.
        auto length = [](const std::string& t) { return TextColumns(t.c_str(), int(t.size())); };
        if (!line.empty() && length(line) + 1 + length(word) > columns) endLine(false);
        // Cuts a word that fits no line by itself. With 10 columns a word of 25 letters fills two
        // lines, and the 5 letters left start a line that later words may still join.
        while (length(word) > columns) {
            const int cut = LineEndAtWidth(word.c_str(), 0, int(word.size()), columns);
            if (!line.empty()) endLine(false);
            line = word.substr(0, size_t(cut));
            endLine(false);
            word.erase(0, size_t(cut));
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    endLine(true);
    std::snprintf(out, size, "%s", wrapped.c_str());
}

} // namespace

// Formats into a local buffer first, so an argument may point into `notice` itself. Text that is
// too long is cut to fit. Resetting noticeSteps gives a notice that replaces another its full
// minimum time.
void OpeningScreen::ShowNotice(const char* format, ...) {
    char text[NOTICE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::snprintf(notice, sizeof notice, "%s", text);
    noticeSteps = 0;
}

// Steps the notice and returns true while it must hold back the screen's input. It returns false
// in the very step that closes it, so it is clickLock that keeps the closing press from also
// hitting a button.
bool OpeningScreen::StepNotice() {
    if (!notice[0]) return false;
    if (++noticeSteps < NOTICE_MIN_STEPS) return true;
    // A press that is already locked does not count; otherwise the click on New that brought up a
    // notice could also close it while the button is still held.
    const bool pressed = MousePressed() && !clickLock;
    if (!pressed && !CharSelectDoubleClick && !AnyKeyDown()) return true;
    // The press that closes it acts on nothing else; the edit control is taken again, as after a
    // login message.
    if (MousePressed()) clickLock = 1;
    notice[0] = '\0';
    noticeSteps = 0;
    editTaken = 0;
    return false;
}

// The wrap buffer is twice the notice's size because padding makes the text longer. The box is
// centred, and its left edge is kept at 0 when the window is narrower than the box.
void OpeningScreen::DrawNotice() {
    if (!notice[0]) return;
    char wrapped[NOTICE_SIZE * 2];
    WrapAtWords(notice, NOTICE_COLUMNS, wrapped, sizeof wrapped);
    const int width = FONT_COLUMN_PIXELS * NOTICE_COLUMNS + 32;
    noticeBox.DrawTextBox(std::max((WinSizeX - width) / 2, 0), baseY + 246, wrapped, NOTICE_COLUMNS, 0, 0);
}

void OpeningScreen::OpenNewAccountPage() {
    // Only a web address: the platform's opener refuses anything but http(s).
    const bool web =
        !std::strncmp(NewAccountPage, "http://", 7) || !std::strncmp(NewAccountPage, "https://", 8);
    const HINSTANCE opened =
        web ? ShellExecuteA(nullptr, "open", NewAccountPage, nullptr, nullptr, SW_SHOWNORMAL) : nullptr;
    // ShellExecute reports success with a value above 32. An address that was never tried leaves
    // nullptr, which reads as 0 and takes the failure path.
    if (reinterpret_cast<intptr_t>(opened) > 32) {
        QuitRequested = 1;
        return;
    }
    // Mend: the quit followed whether the page opened or not, and a player whose machine has no
    // browser saw the game end with no word. The game stays and says where the page is.
    Logger::Instance()->Log(LOG_ERROR, "The new-account page %s could not be opened (no web browser took it)",
                            NewAccountPage[0] ? NewAccountPage : "(none set)");
    // The empty address is tested first because it also fails the web test and would otherwise get
    // the wrong notice.
    if (!NewAccountPage[0])
        ShowNotice("No new-account page is set (NewAccountPage in update.ini).");
    else if (!web)
        ShowNotice("The new-account page %s is no web address (NewAccountPage in update.ini).",
                   NewAccountPage);
    else
        ShowNotice("The new-account page could not be opened: no web browser took it. Its address is %s",
                   NewAccountPage);
}

// Puts the stored account into the edit control. Selecting from n to n marks nothing and sets the
// caret behind the last character.
void OpeningScreen::TakeAccountField() {
    SetWindowTextA(ChatEdit, LoginAccount);
    const int n = int(std::strlen(LoginAccount));
    SendMessageA(ChatEdit, EM_SETSEL, n, n);
}

OpeningScreen::OpeningScreen() {
    std::fill(std::begin(images), std::end(images), -1);
    std::memset(password, 0, sizeof password);
    LoadScene();
    waiting = 0;
    selectedRow = -1;
    std::memset(LoginAccount, 0, sizeof LoginAccount);
    if (ChatEdit) SetWindowTextA(ChatEdit, "");
}

OpeningScreen::~OpeningScreen() {
    // A login thread still connecting must not outlive the object it reports to.
    if (loginThread) {
        WaitForSingleObject(loginThread, INFINITE);
        CloseHandle(loginThread);
        loginThread = nullptr;
    }
    // Must come after the wait above: the login thread reads `password` when it sends its request.
    WipePassword();
    ReleaseScene();
}

// Works out the centred 800 x 600 area and the panel's corner. A 1024 x 768 window gives base 112,
// 84 and origin 212, 147. Draw calls it on each frame, so Main's hit tests use the corner of the
// last drawn frame.
void OpeningScreen::Layout() {
    baseX = (WinSizeX - 800) / 2;
    baseY = (WinSizeY - 600) / 2;
    originX = baseX + 100;
    originY = baseY + 63;
}

void OpeningScreen::LoadScene() {
    scene = LoadAseStage("StartImage\\Opening\\map\\stage.ASE", nullptr);
    if (scene) scene->ready = 1;
    // The flight and its flash come from the track, so a missing stage leaves them in place.
    CameraTrack.Load("StartImage\\Opening\\opening_camera.ASE");
    trackSpeed = 50;
    CameraTrack.AddCut(472, 473);
    if (scene) {
        if (scene->props) {
            scene->props->AddProp("StartImage\\Opening\\map\\st-ani02.ASE", nullptr);
            scene->props->AddProp("StartImage\\Opening\\map\\st-ani03.ASE", nullptr);
            const char* skinned[] = {"StartImage\\Opening\\babel\\st-ani04.ASE"};
            for (const char* file : skinned)
                scene->props->AddProp(file, file);
            for (char letter = 'A'; letter <= 'F'; ++letter) {
                char file[64];
                std::snprintf(file, sizeof file, "StartImage\\Opening\\npc\\opening_NPC_%c.ASE", letter);
                scene->props->AddProp(file, file);
            }
        }
        PlayStagePair.stage[0] = scene;
        PlayStagePair.stage[1] = nullptr;
    }
    for (int i = 0; i < OPENING_IMAGE_COUNT; ++i) {
        images[i] = RegisterImage(OpeningImageFiles[i], nullptr, 0, 0, 0, 1);
        // No texture has been measured yet, so DrawPanelImage reads the bounds when the picture is
        // first drawn.
        imageBoundsOf[i] = nullptr;
    }
    confirmBox.LoadImages();
    noticeBox.LoadImages();
    LoadBalloonImages();
    LoadOptionWindowImages();
    LoadPendingTextures();
    if (scene && scene->materialSet) scene->materialSet->SyncTextures();
    Layout();
}

void OpeningScreen::DrawPanelImage(int image, int x, int y, int srcX, int srcY, int width, int height,
                                   int alpha) {
    // Drawn at every frame over the flight: the clear margins are about a quarter of its pixels.
    // Their bounds are read again whenever the image has another texture (a reload).
    IDirect3DTexture9* texture = GetImageTexture(images[image]);
    D3DSURFACE_DESC desc{};
    // The size is compared as well as the pointer, because a reloaded texture can be given the
    // address of the one it replaces.
    const bool sameSize = texture && texture->GetLevelDesc(0, &desc) == D3D_OK &&
                          int(desc.Width) == imageBounds[image].textureWidth &&
                          int(desc.Height) == imageBounds[image].textureHeight;
    // If the measuring fails, the entry goes back to nullptr: the picture is drawn untrimmed and
    // measured again at the next draw.
    if (texture && (texture != imageBoundsOf[image] || !sameSize))
        imageBoundsOf[image] = TextureShownBounds(texture, &imageBounds[image]) ? texture : nullptr;
    if (texture && texture == imageBoundsOf[image])
        DrawImageRectTrimmed(images[image], imageBounds[image], x, y, srcX, srcY, width, height, alpha);
    else
        DrawImageRect(images[image], x, y, srcX, srcY, width, height, alpha);
}

// The shared stage pair must let go of the stage before it is deleted, or it would keep a dangling
// pointer. Slot 0 is cleared only while it still holds this stage. A stage that never loaded is
// fine, since deleting null does nothing.
void OpeningScreen::ReleaseScene() {
    if (PlayStagePair.stage[0] == scene) PlayStagePair.stage[0] = nullptr;
    PlayStagePair.stage[1] = nullptr;
    PlayStagePair.field[0] = PlayStagePair.field[1] = nullptr;
    std::memset(PlayStagePair.fileName, 0, sizeof PlayStagePair.fileName);
    delete scene;
    scene = nullptr;
    CameraTrack.Release();
    if (PlayerUnit) PlayerUnit->pX = PlayerUnit->pY = PlayerUnit->pZ = 0;
    ResetSky();
}

void OpeningScreen::WipePassword() {
    // volatile: the compiler must not drop the wipe of a buffer it sees no later read of.
    volatile char* p = password;
    for (size_t i = 0; i < sizeof password; ++i)
        p[i] = 0;
    // The edit control holds its own copy of the password while that field has the focus. With the
    // focus on the account, its text is left alone.
    if (ChatEdit && focusField == 1) SetWindowTextA(ChatEdit, "");
}

int OpeningScreen::Init() {
    LoginStatus = -1;
    errorSteps = 0;
    editTaken = 0;
    if (ChatEdit) {
        SetWindowTextA(ChatEdit, "");
        // One more than FIELD_MAX, so that a full field of 30 characters still has room for the
        // Tab that FilterLoginField looks for.
        SendMessageA(ChatEdit, EM_LIMITTEXT, 31, 0);
    }
    focusField = 0;
    errorMessage = waitSteps = exitRequested = waiting = loggedIn = 0;
    // Has to be set before StartFade below, which reads it to choose the direction: 1 means the
    // screen is black and the picture fades in. StartFade in turn sets musicVolume, which
    // SetBgmVolume needs further down.
    blackReached = 1;
    fadeDirection = 1;
    logoAlpha = panelAlpha = 0;
    ChatWidth = LOGIN_CHAT_WIDTH;
    std::memset(LoginAccount, 0, sizeof LoginAccount);
    WipePassword();
    StartFade();
    SetFogAndClearColor(0, 0, 0);
    MainPipeline.colourOffsetR = 40;
    MainPipeline.colourOffsetG = 0;
    MainPipeline.colourOffsetB = -30;
    MainPipeline.DropDynamicLights();
    StopBgm();
    OpenBgm("StartImage\\Opening\\Intro.wav");
    PlayBgm();
    SetBgmVolume(musicVolume);
    // A remembered account is cut to 30 characters, and the focus starts on the password, the only
    // field left to type.
    if (const char* account = ReadRegString(HKEY_LOCAL_MACHINE, LOGIN_SETTINGS_KEY, "Account")) {
        std::snprintf(LoginAccount, sizeof LoginAccount, "%.*s", FIELD_MAX, account);
        focusField = 1;
    }
    state = shownState = 1;
    selectedRow = -1;
    clickLock = 0;
    SelectSkyForCode(33);
    SelectSkyForCode(128);
    ClearParticleScripts();
    InitLiveEffects();
    flashStarted = flashPhase = flashAlpha = 0;
    Mat256Identity(cameraMatrix);
    trackResult = 1;
    trackSpeed = 50;
    starSteps = 0;
    CameraTrack.currentTick = 0;
    Layout();
    return 1;
}

// Starts a fade away from whichever end blackReached names. blackReached stays 1 until a fade-in
// has ended, so a call before that would start the fade-in again instead of going to black. The
// panel's buttons therefore wait for blackAlpha 0.
void OpeningScreen::StartFade() {
    if (blackReached == 1) {
        fadeDirection = 0;
        blackAlpha = 254;
        musicVolume = 350;
    } else {
        fadeDirection = 1;
        blackAlpha = 1;
    }
}

// Does nothing once direction and reached end agree. Fading in takes 127 steps (254 down by 2),
// fading out 85 (1 up by 3, held at 255). The music drops by 2 in each fade-out step, from 350 to
// 180 over a full one.
void OpeningScreen::StepFade() {
    if (fadeDirection == blackReached) return;
    if (fadeDirection == 0) {
        blackAlpha = std::max(blackAlpha - 2, 0);
        if (blackAlpha == 0) blackReached = fadeDirection = 0;
        return;
    }
    SetBgmVolume(musicVolume);
    if (blackAlpha < 255) {
        blackAlpha = std::min(blackAlpha + 3, 255);
        musicVolume = std::max(musicVolume - 2, 0);
    }
    if (blackAlpha >= 255) {
        logoAlpha = panelAlpha = 255;
        blackReached = fadeDirection = 1;
    }
}

// Jumps to the end of whatever is running. The intro can be skipped until the panel is fully
// shown, and a fade-out until it is black. The click that started a fade-out has set clickLock, so
// holding it does not skip that fade.
void OpeningScreen::CheckSkip() {
    const bool fadingIn = fadeDirection == 0 || fadeDirection == blackReached;
    const bool fadingOut = fadeDirection == 1 && blackReached == 0;
    // Mend: a key pressed and let go between two frames (a quick tap) was gone from the key table
    // by the time this looked, and the first key meant to skip the opening was lost. A press since
    // the last frame counts as well; one seen outside the skip's time is forgotten, not kept for it.
    const bool pressedSinceFrame = KeyPressedSinceFrame != 0;
    KeyPressedSinceFrame = 0;
    if (!((fadingIn && panelAlpha < 255) || (fadingOut && panelAlpha > 0))) return;
    bool hit = AnyKeyDown() || pressedSinceFrame;
    if (MousePressed() && !clickLock) {
        clickLock = 1;
        hit = true;
    }
    if (!hit) return;
    // fadeDirection is already 1 here, so with blackReached set Main sees a finished fade-out in
    // its next step and leaves the screen.
    if (fadingOut) {
        logoAlpha = panelAlpha = 0;
        blackAlpha = 255;
        musicVolume = 0;
        blackReached = 1;
    } else if (state == 1 && (shownState == 1 || shownState == 2)) {
        // Sets what the intro would have reached by itself: full logo and panel, no black, and
        // both fade values 0, so that the next StartFade goes to black.
        logoAlpha = panelAlpha = 255;
        blackAlpha = 0;
        blackReached = 0;
        fadeDirection = 0;
        state = shownState = 2;
    }
}

// Sends one star on every 70th call. It falls from y 200000 to -200000 before the turn by the
// camera, and the roll varies its slant. With roll 5, a = 128000 and b = 51200 it runs from
// (-128000, 200000, 128000) to (51200, -200000, 51200).
void OpeningScreen::SpawnShootingStar() {
    if (++starSteps % 70 != 0 || !PlayerUnit) return;
    const int roll = std::rand() % 100;
    const int a = (std::rand() % 1000) * 256, b = (std::rand() % 1000) * 256, c = (std::rand() % 1000) * 256;
    const int d = std::rand();
    smVEC3 from{roll >= 10 ? a : -a, 200000, roll >= 30 ? c : a};
    smVEC3 to{roll >= 10 ? -b : b, -200000, roll >= 30 ? (d % 1000) * 256 : b};
    // Turns both ends by the camera and moves them to the player unit. All three results are
    // worked out before the point is written, since each one needs the old x, y and z.
    for (smVEC3* p : {&from, &to}) {
        const smMAT256& m = cameraMatrix;
        const int x = (p->x * m.m[0][0] + p->y * m.m[1][0] + p->z * m.m[2][0]) >> STAR_TURN_SHIFT;
        const int y = (p->x * m.m[0][1] + p->y * m.m[1][1] + p->z * m.m[2][1]) >> STAR_TURN_SHIFT;
        const int z = (p->x * m.m[0][2] + p->y * m.m[1][2] + p->z * m.m[2][2]) >> STAR_TURN_SHIFT;
        *p = {x + PlayerUnit->pX, y + PlayerUnit->pY, z + PlayerUnit->pZ};
    }
    StartSkyParticle(from, to, 0, 0);
}

// Cleans the focused field right after Draw has copied the control into it. It handles the first
// Tab or blank it meets and returns; whatever followed that character is dropped.
void OpeningScreen::FilterLoginField() {
    char* field = focusField ? password : LoginAccount;
    const int length = int(std::strlen(field));
    // Cuts at 30 characters unless the 31st is a Tab. Thirty letters and a Tab must reach the loop
    // below whole, or the Tab would be lost and the focus would not change.
    if (length > FIELD_MAX && field[FIELD_MAX] != '\t') {
        field[FIELD_MAX] = 0;
        SetWindowTextA(ChatEdit, field);
        SendMessageA(ChatEdit, EM_SETSEL, FIELD_MAX, FIELD_MAX);
    }
    for (int i = 0; field[i]; ++i) {
        if (field[i] == '\t') {
            field[i] = 0;
            SetWindowTextA(ChatEdit, "");
            focusField = focusField ? 0 : 1;
            if (focusField == 1) SetImeOpen(0);
            return;
        }
        if (field[i] == ' ') {
            field[i] = 0;
            SetWindowTextA(ChatEdit, field);
            SendMessageA(ChatEdit, EM_SETSEL, i, i);
            return;
        }
    }
}

int OpeningScreen::Main() {
    // The lock opens only when the button is up, so one press acts once, however many steps of
    // Main and Draw it lasts.
    if (!MousePressed()) clickLock = 0;
    MainParticleScripts.Update();
    UpdateSkyAndAreaLight();
    // Taken before HandleWaiting runs: a failed connection sets errorMessage here, and
    // HandleWaiting then ends the wait in the same step.
    TakeLoginThreadResult();

    trackResult = CameraTrack.Advance(trackSpeed);
    // Only the first track result above 1 starts the flash; flashStarted stays set until Init.
    if (trackResult > 1 && !flashStarted) {
        flashStarted = 1;
        flashPhase = 1;
    }
    // The camera's rotation (the inverse of the track's view) and the player unit ahead of it:
    // what follows the player follows the camera.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            cameraMatrix.m[r][c] = CameraTrack.viewMatrix.m[c][r] >> 7;
    if (PlayerUnit) {
        PlayerUnit->pX = CameraTrack.position.x + cameraMatrix.m[2][0] * (PLAYER_LEAD / 2048);
        PlayerUnit->pY = CameraTrack.position.y + cameraMatrix.m[2][1] * (PLAYER_LEAD / 2048);
        PlayerUnit->pZ = CameraTrack.position.z + cameraMatrix.m[2][2] * (PLAYER_LEAD / 2048);
    }
    // Comes after the camera matrix and player position are set, since the star is turned by the
    // one and moved by the other.
    if (trackResult == 1) SpawnShootingStar();
    UpdateLiveEffects();
    // The white flash rises by 5 a step, 51 steps in all, and falls at the same rate. Phase 2
    // begins at full white and stays set after the flash has gone: it brings in the logo and stops
    // Draw from showing the stage.
    if (flashPhase == 1) {
        flashAlpha = std::min(flashAlpha + 5, 255);
        if (flashAlpha == 255) flashPhase = 2;
    } else if (flashPhase == 2) {
        flashAlpha = std::max(flashAlpha - 5, 0);
    }
    // At the end of each period the swing changes sign and shrinks, by a tenth or, when strong or
    // very quick, by a fifth. An amplitude of 20 with a period of 5 goes to -18, 16, -14 and so
    // on; truncation to int brings it to 0, which ends the shake.
    if (CameraShake.active) {
        if (++CameraShake.counter > CameraShake.period) {
            CameraShake.counter = 0;
            const double factor = (CameraShake.period < 2 || CameraShake.amplitude > 39) ? -0.8 : -0.9;
            CameraShake.amplitude = int(CameraShake.amplitude * factor);
        }
        if (std::abs(CameraShake.amplitude) < 1) CameraShake.active = 0;
    }

    // A message cannot be dismissed for its first 160 steps and goes by itself at 250. Clearing
    // editTaken makes Draw fill the edit control again from the stored field.
    if (errorMessage) {
        ++errorSteps;
        const bool dismissed = errorSteps >= 160 && (MousePressed() || CharSelectDoubleClick || AnyKeyDown());
        if (dismissed || errorSteps >= 250) {
            errorMessage = 0;
            errorSteps = 0;
            selectedRow = -1;
            editTaken = 0;
        }
    }
    const bool noticeShown = StepNotice();
    StepFade();

    // After the flash's peak the logo takes 255 steps to appear and the panel counter another 255;
    // only then does state 2 open the input. The counters stand still during a fade-out.
    if (state == 1) {
        if (flashPhase == 2) shownState = 2;
        if (shownState == 2 && !(fadeDirection == 1 && blackReached == 0)) {
            if (logoAlpha < 255)
                ++logoAlpha;
            else if (panelAlpha < 255)
                ++panelAlpha;
            else
                state = 2;
        }
    }

    const int mx = MousePosX, my = MousePosY;
    const bool idle = !waiting && !errorMessage && !noticeShown;
    if (state == 2 && shownState == 2 && panelAlpha == 255 && blackAlpha == 0 && idle) {
        // The Login button only lets go of the edit control; the next step notices it here and
        // opens the server list. editTaken must be tested too, because the control is also not
        // active before Draw has first taken it.
        if (editTaken && ActiveChatEdit != ChatEdit && !loggedIn) {
            PlayStartSound(SOUND_CLICK);
            state = shownState = 5;
            // The typed password stays in this object only: the shared control forgets it.
            if (ChatEdit) SetWindowTextA(ChatEdit, "");
            // A list with no row leaves nothing to click: the player is told why it is empty.
            if (ServerCount <= 0)
                ShowNotice("No login server to choose: %s. Press Back (the Exit button) to return.",
                           ServerListProblem[0] ? ServerListProblem : "the server list is empty");
        } else if (MousePressed() && !clickLock) {
            // The Login and New areas overlap by two pixels, and Login wins there because it is
            // tested first.
            if (StartInside(mx, my, originX + 200, originY + 413, originX + 264, originY + 438)) {
                clickLock = 1;
                ActiveChatEdit = nullptr;
            } else if (StartInside(mx, my, originX + 262, originY + 413, originX + 326, originY + 438)) {
                clickLock = 1;
                PlayStartSound(SOUND_CLICK);
                OpenNewAccountPage();
            } else if (StartInside(mx, my, originX + 330, originY + 413, originX + 394, originY + 438)) {
                clickLock = 1;
                exitRequested = 1;
                StartFade();
                PlayStartSound(SOUND_CLICK);
            }
        }
    }

    const int rowCount = state == 5 ? ServerCount : GameServerCount;
    // Finds the list row under the mouse, or -1. Three rows give h = 30 and tops at originY + 324,
    // 354 and 384, each 12 pixels high. Draw places the names with the same sums, so both must
    // change together. An empty list returns before the division.
    auto rowUnderMouse = [&]() {
        if (rowCount <= 0) return -1;
        const int h = 90 / rowCount;
        for (int i = 0; i < rowCount; ++i) {
            const int top = originY + 315 + (h - 12) / 2 + i * h;
            if (StartInside(mx, my, originX + 230, top, originX + 370, top + 12)) return i;
        }
        return -1;
    };
    const bool backHit = StartInside(mx, my, originX + 262, originY + 413, originX + 326, originY + 438);
    if (state == 5 && shownState == 5 && MousePressed() && !clickLock && !noticeShown) {
        // Mend: Back closed the links while the login thread could still be connecting or sending
        // on the Data link, which it then used after it was freed. Back waits for the thread.
        if (backHit && !loginThread) {
            PlayStartSound(SOUND_CLICK);
            clickLock = 1;
            editTaken = loggedIn = 0;
            CloseAllServerLinks();
            state = shownState = 2;
        } else if (idle) {
            const int row = rowUnderMouse();
            if (row >= 0) {
                PlayStartSound(SOUND_ROW);
                clickLock = 1;
                loggedIn = 0;
                // The order matters: the login thread connects and sends only when lpConnData is
                // null, so the old link goes first, and the row's address and port are in place
                // before the thread starts.
                CloseAllServerLinks();
                UseLoginServerRow(row);
                StartLoginThread();
            }
        }
    }
    if (state == 3) {
        // Mend: once the game server has accepted (shown state 4) the fade-out runs to the hand-over;
        // a row or Back taken then left the screen black with the panel's input shut, and no way on.
        if (shownState == 3 && MousePressed() && !clickLock && idle) {
            const int row = rowUnderMouse();
            if (row >= 0) {
                selectedRow = row;
                clickLock = 1;
                SelectServer(row);
            } else if (backHit && !exitRequested) {
                PlayStartSound(SOUND_CLICK);
                clickLock = 1;
                editTaken = loggedIn = 0;
                state = shownState = 2;
                CloseAllServerLinks();
            }
        }
        // Comes before HandleWaiting, so an acceptance found with no Data link sends the player
        // back to the panel with message 9 instead of starting the fade-out.
        if (state == 3 && !lpConnData && LoginStatus == 0) {
            state = shownState = 2;
            loggedIn = 0;
            CloseAllServerLinks();
            errorMessage = 9;
            errorSteps = 0;
        }
    }
    if (waiting) HandleWaiting();

    // loggedIn is already set when the game-server list opens, so the finished fade-out is needed
    // as well. The account name is remembered only at this point, and returning 2 instead of 1
    // reports that the login is complete.
    if (loggedIn && blackReached == 1 && fadeDirection == 1) {
        WriteRegString(HKEY_LOCAL_MACHINE, LOGIN_SETTINGS_KEY, "Account", LoginAccount);
        WipePassword();
        if (ChatEdit) {
            SetWindowTextA(ChatEdit, "");
            SendMessageA(ChatEdit, EM_LIMITTEXT, 80, 0);
        }
        StopBgm();
        return 2;
    }
    if (exitRequested && blackReached == 1 && fadeDirection == 1) QuitRequested = 1;
    return 1;
}

// Has to run along with Main even where nothing would change on the picture: it lays out the
// panel, checks for the skip, hands over the edit control and reads the typed text.
int OpeningScreen::Draw() {
    ChatWidth = LOGIN_CHAT_WIDTH;
    Layout();
    CheckSkip();
    if (lpD3DDevice) lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ClearColor, 1.0f, 0);

    const smVEC3& eye = CameraTrack.position;
    const smROT3& angles = CameraTrack.angles;
    // The shake moves the eye only up and down for the sky and the stage; the particles are drawn
    // from the unshaken eye.
    const int shakeZ = CameraShake.active ? 8 * CameraShake.amplitude : 0;
    DrawSkyAlways(eye.x, eye.y, eye.z + shakeZ, angles.x, angles.y, angles.z);
    // The stage is dropped at full white, so the flash hides the change to the bare sky.
    if (scene && flashPhase != 2)
        scene->DrawWithProps(eye.x, eye.y, eye.z + shakeZ, angles.x, angles.y, angles.z);
    if (flashPhase) DrawFullScreen(images[OPENING_WHITE], flashAlpha);
    MainParticleScripts.Draw(eye.x, eye.y, eye.z, angles.x, angles.y, angles.z);
    NextTextureFrame();

    const int ox = originX, oy = originY, mx = MousePosX, my = MousePosY;
    if (shownState >= 2 && shownState <= 5) {
        DrawPanelImage(OPENING_LOGO1, ox, oy, 0, 0, 256, 256, logoAlpha);
        DrawPanelImage(OPENING_LOGO1 + 1, ox + 256, oy, 0, 0, 256, 256, logoAlpha);
        DrawPanelImage(OPENING_LOGO1 + 2, ox + 512, oy, 0, 0, 64, 256, logoAlpha);
        DrawPanelImage(OPENING_TITLE, ox + 423, oy + 114, 0, 0, 128, 32, logoAlpha);
    }
    // Uses the same areas as the clicks in Main, so the lit button is the one a press would hit.
    auto hover = [&](int left) { return StartInside(mx, my, ox + left, oy + 413, ox + left + 64, oy + 438); };
    const bool panel = shownState == 2 || state == 2 || (shownState == 3 && state != 3);
    if (panel) {
        DrawPanelImage(OPENING_LOGO1 + 3, ox + 32, oy + 256, 0, 0, 256, 256, logoAlpha);
        DrawPanelImage(OPENING_LOGO1 + 4, ox + 288, oy + 256, 0, 0, 256, 256, logoAlpha);
        DrawPanelImage(OPENING_LOGO1 + 5, ox + 230, oy + 290, 0, 0, 128, 100, logoAlpha);
        DrawPanelImage(OPENING_LOGIN + (hover(200) ? 1 : 0), ox + 200, oy + 413, 0, 0, 64, 32, logoAlpha);
        DrawPanelImage(OPENING_NEW + (hover(262) ? 1 : 0), ox + 262, oy + 413, 0, 0, 64, 32, logoAlpha);
        DrawPanelImage(OPENING_EXIT + (hover(330) ? 1 : 0), ox + 330, oy + 413, 0, 0, 64, 32, logoAlpha);
    }
    // -1 means no list is shown. A list of 0 rows still gets its Back button, which is why the
    // height below is guarded against dividing by zero.
    int rows = -1;
    if (state == 5 || shownState == 5) {
        DrawPanelImage(OPENING_LOGO1 + 5, ox + 230, oy + 290, 0, 100, 128, 28, 255);
        rows = ServerCount;
    } else if (shownState == 3 || shownState == 4 || (state == 3 && shownState == 2)) {
        DrawPanelImage(OPENING_SELECT_CHANNEL, ox + 230, oy + 290, 0, 0, 128, 32, 255);
        rows = GameServerCount;
    }
    if (rows >= 0) {
        DrawPanelImage(OPENING_EXIT + (hover(262) ? 1 : 0), ox + 265, oy + 413, 0, 0, 64, 32, 255);
        const int h = rows > 0 ? 90 / rows : 0;
        for (int i = 0; i < rows; ++i) {
            const char* name =
                (state == 5 || shownState == 5) ? ServerListRow[i].name : GameServerRows[i].name;
            const int length = int(strnlen(name, 32));
            const int top = oy + 315 + (h - 12) / 2 + i * h;
            // Centres the name on ox + 295 by taking off half its width, 3 pixels for each 6-pixel
            // column: 10 columns start at ox + 265.
            const int x = ox + 295 - 3 * TextColumns(name, length);
            const bool under = selectedRow < 0 && !waiting && !errorMessage &&
                               StartInside(mx, my, ox + 230, top, ox + 370, top + 12);
            const DWORD colour = (i == selectedRow || under) ? RGB(250, 200, 0) : RGB(190, 190, 190);
            DrawStartText(x + 1, top + 1, name, length, RGB(0, 0, 0));
            DrawStartText(x, top, name, length, colour);
        }
    }
    // Drawn over the stage and panels but before the version, the fields and the balloons, which
    // stay visible on black.
    if (blackAlpha > 0) DrawFullScreen(images[OPENING_BLACK], blackAlpha);

    char version[32];
    const int v = CLIENT_BUILD_NUMBER;
    // 1234 is shown as "Ver: 1.23.4" and 107 as "Ver: 1.07b".
    if (v > 999)
        std::snprintf(version, sizeof version, "Ver: %d.%d.%d", v / 1000, v / 10 % 100, v % 10);
    else
        std::snprintf(version, sizeof version, "Ver: %2.2fb", v / 100.0);
    DrawWhiteText(WinSizeX - 80, WinSizeY - 75, version, int(std::strlen(version)) + 1);

    if (state == 2 && shownState == 2 && blackAlpha <= 100 && panelAlpha == 255 && ChatEdit) {
        // Runs once after each clearing of editTaken. The control must get the stored text before
        // it is read back below: Main empties it on the way to the server list, and without this a
        // return to the panel would overwrite the field with nothing.
        if (!editTaken) {
            ActiveChatEdit = ChatEdit;
            editTaken = 1;
            if (focusField == 0) {
                TakeAccountField();
            } else {
                SetWindowTextA(ChatEdit, password);
                const int n = int(std::strlen(password));
                SendMessageA(ChatEdit, EM_SETSEL, n, n);
            }
        }
        if (MousePressed() && !clickLock) {
            const bool inAccount = StartInside(mx, my, ox + 240, oy + 310, ox + 335, oy + 327);
            const bool inPassword = StartInside(mx, my, ox + 240, oy + 360, ox + 335, oy + 377);
            // Only a click on the other field does anything. That field's text goes into the
            // control before the next read, so the two fields do not mix.
            if ((inAccount && focusField == 1) || (inPassword && focusField == 0)) {
                clickLock = 1;
                if (inPassword) SetImeOpen(0);
                focusField = inPassword ? 1 : 0;
                if (focusField == 0) {
                    TakeAccountField();
                } else {
                    SetWindowTextA(ChatEdit, password);
                    const int n = int(std::strlen(password));
                    SendMessageA(ChatEdit, EM_SETSEL, n, n);
                }
                ActiveChatEdit = ChatEdit;
            }
        }
        // Nothing is read while a message or a wait is up, or once Login has let go of the
        // control. Both fields are read with LOGIN_ACCOUNT_SIZE, so `password` may not be smaller
        // than that.
        if (!waiting && !errorMessage && !notice[0] && ActiveChatEdit == ChatEdit) {
            char* field = focusField ? password : LoginAccount;
            GetWindowTextA(ChatEdit, field, LOGIN_ACCOUNT_SIZE);
            FilterLoginField();
        }
        DWORD start = 0, end = 0;
        SendMessageA(ChatEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // At most 15 characters are shown, so the caret stops there. Its x comes to ox + 242 + 6 *
        // caret, in line with the text: caret 3 stands at ox + 260.
        const int caret = std::min<int>(int(end), 15);
        // Counts 0 to 32 and shows the caret for the first 16 of those 33 draws.
        caretBlink = caretBlink >= 32 ? 0 : caretBlink + 1;
        if (caretBlink < 16 && ActiveChatEdit == ChatEdit)
            DrawWhiteText(ox + 230 + (caret + 2) * 6, oy + 290 + (focusField ? 73 : 23), "|", 2);
        // A long account shows its end, where typing goes on: with 20 characters the first 5 are
        // left out.
        const int accountLength = int(std::strlen(LoginAccount));
        const int firstShown = std::max(accountLength - 15, 0);
        const char* shown = LoginAccount + firstShown;
        DrawWhiteText(ox + 242, oy + 313, shown, int(std::strlen(shown)) + 1);
        const int stars = std::min<int>(int(std::strlen(password)), 15);
        for (int i = 0; i < stars; ++i)
            DrawWhiteText(ox + 242 + 6 * i, oy + 363, "*", 2);
    }

    // An error hides the waiting text; the notice is drawn after both and so lies on top.
    if (errorMessage) {
        for (const LoginMessage& m : LoginMessages)
            if (m.number == errorMessage)
                DrawTextBalloon(baseX + m.xOffset, baseY + 300, m.text, m.lineWidth, 0);
    } else if (waiting) {
        DrawTextBalloon(baseX + 295, baseY + 300, WAITING_TEXT, 0, 0);
    }
    DrawNotice();
    return 1;
}
