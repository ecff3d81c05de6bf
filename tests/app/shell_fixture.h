// The shell's globals put back to a fresh start, a game window with its chat edit, and a driven
// clock, for the frame-loop, mode and quit tests.
#pragma once

#include "app/frame_loop.h"
#include "app/winmain.h"
#include "app/wnd_proc.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "engine/d3d_device.h"
#include "interface/interface_states.h"
#include "messages/net_services.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include "net/connection_table.h"
#include "support/clan_module_guard.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/message_box_guard.h"
#include "support/scripted_peer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace shell_test {

// A quick Ctrl+key press: Ctrl down, key down, key up, Ctrl up, all queued to the game window
// before the first of them is handled.
inline void QueueQuickCtrlKey(WPARAM key) {
    plat::InjectInput(MainWindow, WM_KEYDOWN, VK_CONTROL, 0x001D0001);
    plat::InjectInput(MainWindow, WM_KEYDOWN, key, 0x00010001);
    plat::InjectInput(MainWindow, WM_KEYUP, key, static_cast<LPARAM>(0xC0010001u));
    plat::InjectInput(MainWindow, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC01D0001u));
}

class ShellFixture : public ::testing::Test {
  protected:
    // The shell's globals as they were before, after the test (declared first: put back last).
    testing_support::ScopedValue<HWND> keepMainWindow{MainWindow}, keepChatEdit{ChatEdit};
    testing_support::ScopedValue<int> keepWinSizeX{WinSizeX}, keepWinSizeY{WinSizeY}, keepGameMode{GameMode},
        keepScreenState{StartScreenState}, keepFrameCap{FrameCapMs}, keepQuit{QuitRequested},
        keepQuitSent{QuitSaveSent}, keepBackgroundSleep{BackgroundSleepMs}, keepRightButton{RightButtonHeld};
    testing_support::ScopedValue<double> keepAccumulator{StepAccumulatorMs};
    // A resize through the window procedure sets the screen's centre, focal length and interface
    // scale: left behind, a later test's projected boxes land elsewhere on its screen.
    testing_support::ScopedValue<int> keepCentreX{ScreenCentreX}, keepCentreY{ScreenCentreY},
        keepFocal{ScreenFocal}, keepScreenWidth{ScreenWidth}, keepScreenHeight{ScreenHeight};
    testing_support::ScopedValue<float> keepUiScaleX{UiScaleX}, keepUiScaleY{UiScaleY};
    // Every key the window procedure takes marks a press for the next frame, which skips the
    // opening: one left by an earlier test would skip this test's opening at its first frame.
    testing_support::ScopedValue<int> keepKeyPressed{KeyPressedSinceFrame, 0};
    // The window procedure, the selection screen and the game's interface reach the clan module.
    testing_support::ClanModuleGuard keepClanModule;
    // Entering play or the start screens fills the live effects, the effect registry and the
    // effect master's images.
    testing_support::ScopedLiveEffects keepLiveEffects;
    testing_support::ScopedValue<DWORD> keepLastDraw{LastDrawTick};
    // A frame that attacks stamps the fight time, which refuses a quit for a while.
    testing_support::ScopedValue<DWORD> keepLastFight{LastFightTime, 0};
    testing_support::ScopedValue<int> keepAttackLock{AttackLockSteps}; // the game's entry sets it
    // A talk to an NPC with an event holds the next NPC event off until the play clock passes a
    // time: left by an earlier test (each starts the clock afresh) it silenced this test's NPC
    // events, and a quest keeper's talk opened nothing.
    testing_support::ScopedValue<DWORD> keepNpcEventTime{dwNpcEventTime, 0}, keepPlayTime{dwPlayTime};
    testing_support::ScopedValue<decltype(QuitHoldUntil)> keepQuitHold{QuitHoldUntil};
    // A button released through the window procedure waits for the interface's next pass.
    testing_support::ScopedValue<decltype(PendingButtonUp)> keepPendingUp{PendingButtonUp};
    // The frames step the message boxes, which count their shared step counter on.
    testing_support::MessageBoxGuard keepMessageBoxes;
    testing_support::ScopedValue<decltype(dwSaveSentTime)> keepSaveSent{dwSaveSentTime};
    testing_support::ScopedValue<decltype(lpConnMain)> keepConnection{lpConnMain};
    // A step points the player's values at the player unit, which may be the test's own.
    testing_support::ScopedValue<smUNITINFO*> keepPlayerInfo{PlayerInfo};
    testing_support::ScopedWindowLayer windowLayer;
    testing_support::ScopedManualClock clock{1000000};
    testing_support::ScopedGameDir gameDir; // the log files land here
    void SetUp() override {
        // Entering the game runs the start-up model-file check on these folders.
        gameDir.dir().write("image/dovarada/items/dropitem/a.smd", "x");
        gameDir.dir().write("field/zorodive/b.smd", "x");
        gameDir.dir().write("effect/sky/skyrain/c.smd", "x");
        plat::ForgetPathCache();
        static bool locks = false;
        if (!locks) {
            InitializeCriticalSection(&PlayerTableLock);
            InitializeCriticalSection(&RenderLock);
            InitializeCriticalSection(&FrameLock);
            locks = true;
        }
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WndProc;
        wc.lpszClassName = MainWindowClassName;
        RegisterClassA(&wc);
        MainWindow = CreateWindowExA(0, MainWindowClassName, MainWindowTitle, WS_POPUP, 0, 0, 800, 600,
                                     nullptr, nullptr, nullptr, nullptr);
        ChatEdit = CreateWindowExA(0, "EDIT", "", 0x40801004, 10, 400, 500, 40, MainWindow,
                                   reinterpret_cast<HMENU>(101), nullptr, nullptr);
        ShowWindow(MainWindow, SW_SHOWNORMAL);
        WinSizeX = 800;
        WinSizeY = 600;
        GameMode = 0;
        StartScreenState = 1;
        StepAccumulatorMs = 0;
        FrameCapMs = 0;
        LastDrawTick = 0;
        QuitRequested = QuitSaveSent = 0;
        QuitHoldUntil = 0;
        dwSaveSentTime = 0;
        lpConnMain = nullptr;
        BackgroundSleepMs = 0;
        EndKeyStep();     // no key release left held back for a step by an earlier test
        FrameElapsedMs(); // the counter's previous value is now
    }
    void TearDown() override {
        EndKeyStep();
        SetGameMode(0);
        DestroyStartScreens();
        // The game start moved the player into the unit pool.
        FreeCharObjectPool();
    }
    // Input as the window system delivers it to the game window, handled at once.
    void Input(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        plat::InjectInput(MainWindow, message, wParam, lParam);
        MSG m;
        while (PumpOneMessage(&m)) {
        }
    }
    void Press(int key) { Input(WM_KEYDOWN, key, 1); }
    void Release(int key) { Input(WM_KEYUP, key, 0xC0000001); }
    // Logic steps without a draw: the frame's outside-the-stages check stays out of the way.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            RunModeStep();
    }
    // A scripted peer on 127.0.0.1, the socket layer started and its notices sent to the game
    // window (check ok() on it).
    static std::unique_ptr<net_test::ScriptedPeer> StartScriptedPeer() {
        StartSocketLayer();
        return std::make_unique<net_test::ScriptedPeer>();
    }
    // The socket layer started, its notices sent to the game window.
    static void StartSocketLayer() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        InitNetwork(0);
        NotifyWindow = MainWindow;
    }
    // The window's messages: the connections' notices and the received messages.
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Pumps (no logic step) until pred holds, at most twenty seconds of real time: threads and peers
    // work at their own pace (slow on a loaded machine), and steps or frames run meanwhile would move
    // the game on.
    template <class Pred> bool PumpUntil(Pred pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (pred()) return true;
            std::this_thread::yield();
        }
        Pump();
        return pred();
    }
    // Advances the clock and runs one frame.
    void Frame(ULONGLONG ms) {
        plat::ClockAdvance(ms);
        RunFrame();
    }
};

} // namespace shell_test
