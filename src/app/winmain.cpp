// Process start-up in a fixed order, the message loop with the quit check, and shutdown.
#include "app/winmain.h"

#include "app/frame_loop.h"
#include "app/graphics_start.h"
#include "app/shell_services.h"
#include "app/startup_checks.h"
#include "app/startup_downloads.h"
#include "app/wnd_proc.h"
#include "base/input_state.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "engine/d3d_device.h"
#include "engine/engine_config.h"
#include "engine/engine_math.h"
#include "imm.h"
#include "win32_file.h"
#include "items/box_item_links.h"
#include "items/item_services.h"
#include "net/area_links.h"
#include "net/link_hooks.h"
#include "net/server_links.h"
#include "messages/net_services.h"
#include "sound/sound_services.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

HINSTANCE AppInstance = nullptr;
int BackgroundSleepMs = 0;
DWORD QuitHoldUntil = 0;

const char MainWindowClassName[] = "Marvik Veradun Saga\xA0";
const char MainWindowTitle[] = "Veradun Saga";

namespace {

constexpr DWORD kChatEditStyle = 0x40801004; // child, border, want-return, multi-line; hidden
constexpr int kChatEditId = 101;
constexpr DWORD kQuitSaveWaitMs = 15000;

WNDPROC OldChatEditProc = nullptr;
// Written with QuitSaveSent, read only while it is set.
DWORD QuitSaveAskedAt = 0;

bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(111));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = MainWindowClassName;
    return RegisterClassA(&wc) != 0;
}

HWND CreateMainWindow(HINSTANCE instance) {
    if (!WindowedMode)
        return CreateWindowExA(0, MainWindowClassName, MainWindowTitle, WS_POPUP, 0, 0, WinSizeX, WinSizeY,
                               nullptr, nullptr, instance, nullptr);
    RECT r{0, 0, WinSizeX, WinSizeY};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    int width = r.right - r.left, height = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return CreateWindowExA(0, MainWindowClassName, MainWindowTitle, WS_OVERLAPPEDWINDOW, x, y, width, height,
                           nullptr, nullptr, instance, nullptr);
}

// Mend: the screen size came from the configuration files unchecked, and a size of 0, a negative
// one or one of millions of pixels reached the window, the device and every screen-sized buffer;
// an unusable one falls back to 800 x 600.
void CopyScreenSetup() {
    WinSizeX = smConfig.screenWidth;
    WinSizeY = smConfig.screenHeight;
    if (WinSizeX < 320 || WinSizeY < 240 || WinSizeX > 16384 || WinSizeY > 16384) {
        Logger::Instance()->Log(LOG_ERROR, "Screen size %d x %d refused; using 800 x 600", WinSizeX,
                                WinSizeY);
        WinSizeX = 800;
        WinSizeY = 600;
    }
    WinColBit = SettingsWindow::Applied(SET_BIT_DEPTH) == 16 ? 16 : 32;
    WindowedMode = SettingsWindow::Applied(SET_WINDOWED) ? 1 : 0;
}

} // namespace

// A path that a server message asked to open at exit: only a web address is opened, so that a
// server cannot start a program on this machine.
int OpenExitLaunchPath() {
    ExitLaunchPath[sizeof(ExitLaunchPath) - 1] = 0;
    if (!ExitLaunchPath[0]) return 0;
    if (strncasecmp(ExitLaunchPath, "http://", 7) != 0 && strncasecmp(ExitLaunchPath, "https://", 8) != 0) {
        Logger::Instance()->Log(LOG_ERROR, "Exit launch path ignored: not a web address (%s)",
                                ExitLaunchPath);
        return 0;
    }
    ShellExecuteA(nullptr, nullptr, ExitLaunchPath, nullptr, nullptr, SW_HIDE);
    return 1;
}

LRESULT CALLBACK ChatEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(OldChatEditProc, hwnd, message, wParam, lParam);
}

int CheckQuitRequest() {
    if (!QuitRequested || QuitHoldUntil) return 0;
    if (GameMode != 2 || !lpConnMain) return 1;
    if (!QuitSaveSent) {
        if (TradeWindow::isOpen) {
            SendTradeRequest(TradeWindow::partnerId, 3);
            TradeWindow::CancelTrade();
        }
        // The warehouse is closed, not only its bag put back: a save is refused while it is open.
        if (WarehouseWindow::isOpen) WarehouseWindow::CloseRestoringInventory();
        // An item whose sale question is still open is the player's as much as the held one.
        ReturnItemAwaitingSale();
        ReturnHeldItemAtExit();
        SaveGame();
        // Mend: the server holds a player whose link closed for its return, his character still
        // standing in the world, and took every quit for a broken link, so for 70 s after a quit
        // the others still saw him there and his slot stayed taken. On the same link as the saves,
        // this word says he quits and the server frees him when the link closes. A quit's save that waits
        // for an earlier save's answer goes after this notice, which the server only keeps as the
        // reason of that close.
        SendQuitNotice(LinkPlayerId(), lpConnData);
        QuitSaveSent = 1;
        QuitSaveAskedAt = GameClock;
        return 0;
    }
    if (IsGameSaveAcknowledged() == 1) return 1;
    // Mend: a save asked for while another waits for its answer now goes when that answer comes
    // (SaveGame), and stamps the clock again then, so the quit could wait up to twice its 15 s on a
    // silent server. The wait ends 15 s after the save's stamp or 15 s after the quit asked.
    const bool ownSaveTimedOut = GameClock - dwSaveSentTime > kQuitSaveWaitMs;
    return ownSaveTimedOut || GameClock - QuitSaveAskedAt > kQuitSaveWaitMs ? 1 : 0;
}

int PumpOneMessage(MSG* msg) {
    if (!PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE)) return 0;
    TranslateMessage(msg);
    // Alt combinations never reach the window (no system menu, no Alt+F4), except F10 and 0xF4.
    if ((msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSKEYUP) && msg->wParam != 0xF4 &&
        msg->wParam != VK_F10)
        return 2;
    DispatchMessageA(msg);
    return 1;
}

int MessageLoopTurn(MSG* msg) {
    const int taken = PumpOneMessage(msg);
    if (taken == 2) return 0; // a dropped Alt combination skips the quit check
    if (!taken) RunFrame();
    return CheckQuitRequest();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int showCmd) {
    AppInstance = instance;
    InitSinCosTables();
    ReadEngineConfig("dravo.ini");
    ReadShortCutFile("ShortCut.ini");
    CheckClientUpdate(cmdLine);
    SettingsWindow::LoadGameIni();
    InitializeCriticalSection(&PlayerTableLock);
    InitializeCriticalSection(&RenderLock);
    InitializeCriticalSection(&FrameLock);
    win_srand(GetTickCount());
    // The platform's own messages (the sound library's complaints on a machine without a card)
    // belong in the debug log, not on the terminal ahead of the game's lines.
    plat::SetDebugSink([](const char* text) { Logger::Instance()->Log(LOG_DEBUG, "%s", text); });
    CreateSoundDevices();
    CopyScreenSetup();

    if (!prevInstance) RegisterMainWindowClass(instance);
    MainWindow = CreateMainWindow(instance);
    if (!MainWindow) {
        Logger::Instance()->Log(LOG_ERROR, "The game window could not be created");
        return 1; // a failed start, as below
    }
    Logger::Instance()->Log(LOG_GAME, "Window %d x %d (%s, %d-bit)", WinSizeX, WinSizeY,
                            WindowedMode ? "windowed" : "full screen", WinColBit);

    DownloadServerHosts();
    DownloadServerList();
    DownloadDataServerPort();
    DownloadMainServerPort();

    ShowWindow(MainWindow, showCmd);
    UpdateWindow(MainWindow);
    ShowCursor(FALSE);

    // Mend: a failed graphics start returned 0, which the caller reads as success; it ends the
    // process with a non-zero status, and a quit with 0 (below).
    if (!InitD3D(MainWindow)) return 1;
    LoadLoadingLampBitmaps(MainWindow);

    ChatEdit =
        CreateWindowExA(0, "EDIT", "", kChatEditStyle, 10, 400, 500, 40, MainWindow,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(kChatEditId)), instance, nullptr);
    OldChatEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(ChatEdit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ChatEditProc)));
    MainImc = ImmGetContext(MainWindow);
    ChatImc = ImmGetContext(ChatEdit);
    SetImeOpen(0);
    CreateTextFonts();
    InitNetwork(0);
    SetGameMode(1);
    SetTimer(MainWindow, 0, 200, nullptr);
    SetForegroundWindow(MainWindow);
    ExitIfTooManyCopies();

    SYSTEM_INFO si;
    GetSystemInfo(&si);
    if (si.dwNumberOfProcessors > 2)
        BackgroundSleepMs = 50;
    else if (si.dwNumberOfProcessors == 2)
        BackgroundSleepMs = 100;
    Logger::Instance()->Log(LOG_GAME, "Start-up done; entering the message loop");

    MSG msg{};
    while (!MessageLoopTurn(&msg)) {
    }

    Logger::Instance()->Log(LOG_GAME, "Shutting down");
    // Mend: the area thread still ran its pass on the connections and the field slots while the
    // mode switch and the device's close freed them, and returning from the entry point runs the
    // program's destructors under it: it is stopped first.
    StopAreaServerThread();
    SetGameMode(0);
    ReleaseLoadingLamp();
    CloseD3d();
    OpenExitLaunchPath();
    Logger::Instance()->Log(LOG_GAME, "Shut down");
    plat::SetDebugSink(nullptr);
    // Mend: the loop does not stop on WM_QUIT, so the last message's word (Shift+Esc leaves 27) was
    // returned and a clean quit looked like a failure to the caller. A quit is success: a caller of
    // the program sees non-zero only when start-up failed.
    return 0;
}
