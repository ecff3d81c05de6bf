// The loading lamp and the loaders' message pump.
#include "world/loading_pump.h"

#include "base/process_globals.h"
#include "engine/texture_list.h"
#include "gdi.h"
#include "units/model_cache.h"

#include <atomic>

volatile int LoadingBusyFlag = 0;
sLOADING_LAMP_STATE LoadingLampState = {};

namespace {

// A long texture load keeps the window's messages flowing through here.
[[maybe_unused]] const bool TextureLoadPumpSet = [] {
    TextureLoadPump = PumpLoadingMessages;
    return true;
}();

constexpr int LAMP_WIDTH = 74;
constexpr int LAMP_HEIGHT = 20;
constexpr DWORD LAMP_TURN_MS = 250;
constexpr DWORD LAMP_END_WAIT_MS = 2000;   // one turn and the blit
constexpr DWORD LAMP_START_WAIT_MS = 2000; // the new thread's first step

int Running() {
    return std::atomic_ref<volatile int>(LoadingLampState.running).load();
}
void SetRunning(int value) {
    std::atomic_ref<volatile int>(LoadingLampState.running).store(value);
}

DWORD WINAPI LoadingLampThread(LPVOID started) {
    int turn = 0;
    // The first start only makes the thread: it waits for the next one.
    SetRunning(0);
    SetEvent(static_cast<HANDLE>(started));
    for (;;) {
        while (!Running()) {
            SuspendThread(GetCurrentThread());
            // A wake after the quit ends the thread. The quit flag is read only here, after the
            // wake that follows its write; shutdown's wake also raises the lamp's own flag.
            if (std::atomic_ref<volatile int>(LoadingLampState.ending).load() ||
                std::atomic_ref<int>(QuitRequested).load())
                return 1;
        }
        // Never while a frame is presented: the lamp draws straight onto the window.
        EnterCriticalSection(&RenderLock);
        HDC dc = GetDC(MainWindow);
        if (dc && LoadingLampState.memoryDc[0]) {
            BitBlt(dc, WinSizeX / 2 - LAMP_WIDTH / 2, WinSizeY - 110, LAMP_WIDTH, LAMP_HEIGHT,
                   LoadingLampState.memoryDc[0], 0, (turn & 1) ? LAMP_HEIGHT : 0, SRCCOPY);
        }
        if (dc) ReleaseDC(MainWindow, dc);
        // Counted under the lock: whoever holds it sees as many turns as frames drawn.
        ++turn;
        std::atomic_ref<volatile int>(LoadingLampState.turns).fetch_add(1);
        LeaveCriticalSection(&RenderLock);
        Sleep(LAMP_TURN_MS);
    }
}

} // namespace

int LoadLoadingLampBitmaps(HWND window) {
    static const char* const names[2] = {"IDB_LOADIMG", "IDB_LOADINGLAMP"};
    HDC dc = GetDC(window);
    for (int i = 0; i < 2; ++i) {
        LoadingLampState.bitmap[i] = LoadBitmapA(GetModuleHandleA(nullptr), names[i]);
        LoadingLampState.memoryDc[i] = CreateCompatibleDC(dc);
        if (LoadingLampState.memoryDc[i] && LoadingLampState.bitmap[i])
            SelectObject(LoadingLampState.memoryDc[i], LoadingLampState.bitmap[i]);
    }
    if (dc) ReleaseDC(window, dc);
    return 1;
}

int ReleaseLoadingLamp() {
    // At quit the waiting thread is woken so that it ends; it no longer draws with the handles.
    if (LoadingLampState.thread && QuitRequested) {
        SetRunning(0);
        std::atomic_ref<volatile int>(LoadingLampState.ending).store(1);
        ResumeThread(LoadingLampState.thread);
        WaitForSingleObject(LoadingLampState.thread, LAMP_END_WAIT_MS);
        CloseHandle(LoadingLampState.thread);
        LoadingLampState.thread = nullptr;
        LoadingLampState.threadId = 0;
        std::atomic_ref<volatile int>(LoadingLampState.ending).store(0);
    }
    for (int i = 0; i < 2; ++i) {
        if (LoadingLampState.memoryDc[i]) DeleteDC(LoadingLampState.memoryDc[i]);
        if (LoadingLampState.bitmap[i]) DeleteObject(LoadingLampState.bitmap[i]);
        LoadingLampState.memoryDc[i] = nullptr;
        LoadingLampState.bitmap[i] = nullptr;
    }
    return 1;
}

namespace {

// The model cache lights the lamp while a stage loads.
struct LampRegistrar {
    LampRegistrar() {
        ModelLoadingLamp = [](int on) { return on ? StartLoadingLamp() : StopLoadingLamp(); };
    }
} TheLampRegistrar;

} // namespace

int StartLoadingLamp() {
    if (LoadingLampState.thread) {
        SetRunning(1);
        ResumeThread(LoadingLampState.thread);
        return 1;
    }
    // The thread has cleared the running flag before this returns, so the next start's flag is
    // never cleared after it was set.
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    LoadingLampState.thread =
        CreateThread(nullptr, 0, LoadingLampThread, started, 0, &LoadingLampState.threadId);
    // A thread that never began keeps the event (it may still set it); that is the one leak.
    if (started &&
        (!LoadingLampState.thread || WaitForSingleObject(started, LAMP_START_WAIT_MS) == WAIT_OBJECT_0))
        CloseHandle(started);
    return 1;
}

int StopLoadingLamp() {
    SetRunning(0);
    return 1;
}

int PumpLoadingMessages() {
    // Mend: a load started by a message that this pump dispatched pumps again inside it; cleared
    // there, the flag would let the outer pump hand server messages to the dispatcher in the
    // middle of the outer load. It stays up until the outer pump ends.
    const int outer = LoadingBusyFlag;
    LoadingBusyFlag = 1;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        if (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP) continue;
        DispatchMessageA(&msg);
    }
    LoadingBusyFlag = outer;
    return 1;
}
