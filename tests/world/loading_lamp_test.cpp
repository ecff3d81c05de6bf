// The loaders' message pump (its busy flag, the Alt keys it throws away) and the loading lamp: its
// pictures, a thread that only waits after the first start and draws after the next, and its end
// at quit.
#include "base/process_globals.h"
#include "units/unit_fixture.h"
#include "gdi.h"
#include "platform/display/present.h"
#include "support/guards.h"
#include "win32.h"
#include "world/loading_pump.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Seen {
    UINT message;
    int busy;
};
std::vector<Seen>* SeenMessages = nullptr;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (SeenMessages && message >= WM_USER) SeenMessages->push_back({message, LoadingBusyFlag});
    if (SeenMessages && (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP))
        SeenMessages->push_back({message, LoadingBusyFlag});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The class is registered for every window: another test's window layer may have emptied the
// class table since the last one (a repeated run); a second registration of a kept class fails
// harmlessly.
HWND MakeWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "LoadingPumpTestWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "LoadingPumpTestWindow", "pump", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                           nullptr, nullptr, nullptr);
}

TEST(LoadingPump, DispatchesPendingMessagesWhileBusyAndDropsAltKeys) {
    std::vector<Seen> seen;
    SeenMessages = &seen;
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_USER + 5, 0, 0);
    PostMessageA(window, WM_SYSKEYDOWN, VK_MENU, 0);
    PostMessageA(window, WM_SYSKEYUP, VK_MENU, 0);
    PostMessageA(window, WM_USER + 6, 0, 0);
    ASSERT_EQ(LoadingBusyFlag, 0);
    EXPECT_EQ(PumpLoadingMessages(), 1);
    EXPECT_EQ(LoadingBusyFlag, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_USER + 6));
    for (const Seen& s : seen)
        EXPECT_EQ(s.busy, 1);
    SeenMessages = nullptr;
    DestroyWindow(window);
}

// A message whose handler starts a load: the load pumps again inside the outer pump. What the
// handler sees of the flag once the inner pump is over, and what the next message sees.
constexpr UINT kLoadingMessage = WM_USER + 7;
int FlagAfterInnerPump = -1;
LRESULT CALLBACK LoadingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kLoadingMessage) {
        PostMessageA(hwnd, WM_USER + 8, 0, 0); // arrives during the inner load
        PumpLoadingMessages();
        FlagAfterInnerPump = LoadingBusyFlag;
        return 0;
    }
    if (SeenMessages && message >= WM_USER) SeenMessages->push_back({message, LoadingBusyFlag});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(LoadingPump, AnInnerPumpLeavesTheFlagUpUntilTheOuterOneEnds) {
    std::vector<Seen> seen;
    SeenMessages = &seen;
    testing_support::OnExit reset{[] { SeenMessages = nullptr; }};
    WNDCLASSA wc{};
    wc.lpfnWndProc = LoadingProc;
    wc.lpszClassName = "LoadingPumpNestedWindow";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "LoadingPumpNestedWindow", "pump", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    testing_support::OnExit destroy{[window] { DestroyWindow(window); }};
    FlagAfterInnerPump = -1;
    PostMessageA(window, kLoadingMessage, 0, 0);
    PostMessageA(window, WM_USER + 9, 0, 0); // handled by the outer pump after the inner load
    ASSERT_EQ(LoadingBusyFlag, 0);
    EXPECT_EQ(PumpLoadingMessages(), 1);
    EXPECT_EQ(FlagAfterInnerPump, 1);
    EXPECT_EQ(LoadingBusyFlag, 0) << "the outer pump clears it";
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen)
        EXPECT_EQ(s.busy, 1) << s.message;
}

// The lamp's state and the quit flag, put back when the test ends.
class LoadingLampTest : public ::testing::Test {
  protected:
    void SetUp() override {
        quit_ = QuitRequested;
        // A stage an earlier test loaded lit the lamp through the model cache and left its thread
        // waiting; awake, it would draw on this test's window with turns of its own. It ends here.
        QuitRequested = 1;
        ReleaseLoadingLamp();
        QuitRequested = quit_;
        saved_ = LoadingLampState;
        LoadingLampState = {};
    }
    void TearDown() override {
        // The thread the test made ends with the quit flag.
        QuitRequested = 1;
        ReleaseLoadingLamp();
        QuitRequested = quit_;
        LoadingLampState = saved_;
    }
    static bool WaitForTurns(int turns) {
        for (int i = 0; i < 500; ++i) {
            if (LoadingLampState.turns >= turns) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    sLOADING_LAMP_STATE saved_;
    int quit_;
};

TEST_F(LoadingLampTest, LoadsBothPicturesAndReleasesThem) {
    unit_test::ScopedCwd in(GAME_DATA_DIR);
    ASSERT_EQ(LoadLoadingLampBitmaps(nullptr), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(LoadingLampState.bitmap[i], nullptr) << i;
        EXPECT_NE(LoadingLampState.memoryDc[i], nullptr) << i;
    }
    BITMAP info{};
    ASSERT_NE(GetObjectA(LoadingLampState.bitmap[0], sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 74);
    EXPECT_EQ(info.bmHeight, 40);
    EXPECT_EQ(ReleaseLoadingLamp(), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(LoadingLampState.bitmap[i], nullptr);
        EXPECT_EQ(LoadingLampState.memoryDc[i], nullptr);
    }
}

TEST_F(LoadingLampTest, TheFirstStartOnlyMakesTheThreadAndLaterOnesRunIt) {
    EXPECT_EQ(StartLoadingLamp(), 1);
    ASSERT_NE(LoadingLampState.thread, nullptr);
    EXPECT_EQ(LoadingLampState.running, 0);
    EXPECT_EQ(LoadingLampState.turns, 0);

    EXPECT_EQ(StartLoadingLamp(), 1);
    EXPECT_EQ(LoadingLampState.running, 1);
    ASSERT_TRUE(WaitForTurns(2));
    EXPECT_EQ(StopLoadingLamp(), 1);
    EXPECT_EQ(LoadingLampState.running, 0);

    // At quit the waiting thread ends and its handle is let go.
    QuitRequested = 1;
    EXPECT_EQ(ReleaseLoadingLamp(), 1);
    EXPECT_EQ(LoadingLampState.thread, nullptr);
}

// The thread's first step clears the running flag: a flag left set before the first start does not
// make that start draw.
TEST_F(LoadingLampTest, TheThreadsFirstStepClearsTheRunningFlag) {
    LoadingLampState.running = 1;
    EXPECT_EQ(StartLoadingLamp(), 1);
    ASSERT_NE(LoadingLampState.thread, nullptr);
    EXPECT_EQ(LoadingLampState.running, 0);
    EXPECT_EQ(LoadingLampState.turns, 0);
    EXPECT_EQ(StartLoadingLamp(), 1);
    ASSERT_TRUE(WaitForTurns(1)) << "the next start runs it";
}

// The lamp blinks at the bottom middle of the window: the upper frame on the first turn, the lower
// one on the next, and nothing else on the window changes.
TEST_F(LoadingLampTest, BlinksTheTwoFramesAtTheBottomMiddle) {
    unit_test::ScopedCwd in(GAME_DATA_DIR);
    testing_support::ScopedValue<HWND> main{MainWindow};
    testing_support::ScopedValue<int> width{WinSizeX, 120};
    testing_support::ScopedValue<int> height{WinSizeY, 150};
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "LoadingLampTestWindow";
    RegisterClassA(&wc);
    auto makeWindow = [](int w, int h) {
        return CreateWindowExA(0, "LoadingLampTestWindow", "lamp", WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                               nullptr, nullptr);
    };
    HWND picture = makeWindow(74, 40);
    MainWindow = makeWindow(120, 90);
    testing_support::OnExit windows{[picture] {
        DestroyWindow(picture);
        DestroyWindow(MainWindow);
    }};
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(MainWindow, nullptr);
    ASSERT_EQ(LoadLoadingLampBitmaps(MainWindow), 1);
    // The thread ends before the windows go.
    testing_support::OnExit lamp{[] {
        QuitRequested = 1;
        ReleaseLoadingLamp();
    }};

    // The whole picture, both frames, as the reference to compare with.
    HDC dc = GetDC(picture);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 74, 40, LoadingLampState.memoryDc[0], 0, 0, SRCCOPY));
    ReleaseDC(picture, dc);
    std::vector<uint32_t> frames;
    int fw = 0, fh = 0;
    ASSERT_TRUE(plat::ReadShownImage(picture, &frames, &fw, &fh));
    ASSERT_EQ(fw, 74);
    ASSERT_EQ(fh, 40);
    ASSERT_NE(std::vector<uint32_t>(frames.begin(), frames.begin() + 74 * 20),
              std::vector<uint32_t>(frames.begin() + 74 * 20, frames.end()));

    StartLoadingLamp();
    StartLoadingLamp();
    const int left = 120 / 2 - 37, top = 150 - 110;
    bool seen[2] = {false, false};
    for (int i = 0; i < 500 && !(seen[0] && seen[1]); ++i) {
        // Under the render lock no frame is drawn: the turns counted are the frames drawn.
        EnterCriticalSection(&RenderLock);
        const int turns = LoadingLampState.turns;
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        const bool read = turns > 0 && plat::ReadShownImage(MainWindow, &px, &w, &h);
        LeaveCriticalSection(&RenderLock);
        if (turns > 0) {
            ASSERT_TRUE(read);
            ASSERT_EQ(w, 120);
            const int frame = (turns - 1) & 1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool inLamp = x >= left && x < left + 74 && y >= top && y < top + 20;
                    const uint32_t want =
                        inLamp ? frames[size_t(y - top + 20 * frame) * 74 + size_t(x - left)] : 0xFF000000u;
                    ASSERT_EQ(px[size_t(y) * w + x], want) << x << "," << y << " turn " << turns;
                }
            seen[frame] = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen[0]);
    EXPECT_TRUE(seen[1]);
}

} // namespace
