// A clean window layer with a driven clock and one recording window class for each test.
#pragma once

#include "win32.h"
#include "support/guards.h"

#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace window_test {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::mutex seenMutex;
inline std::vector<Seen> seen;

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        // Held for the push alone: DefWindowProcA can send further messages into this same
        // procedure, and a std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back({hwnd, message, wParam, lParam});
    }
    // A result that depends on the input, so a sender can tell that the answer came from here: 21
    // gives 42.
    if (message == WM_USER + 11) return static_cast<LRESULT>(wParam) * 2;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class WindowFixture : public ::testing::Test {
  protected:
    testing_support::ScopedManualClock clock_{100000};
    testing_support::ScopedWindowLayer windows_;
    void SetUp() override {
        seen.clear();
        WNDCLASSA wc{};
        // Without this style the window would get no double-click messages.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "TestWindow";
        ASSERT_NE(RegisterClassA(&wc), 0);
        window = CreateWindowExA(0, "TestWindow", "test", WS_OVERLAPPEDWINDOW, 0, 0, 816, 639, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // Drops what creating the window recorded, so a test starts with an empty list.
        seen.clear();
    }
    // Takes every waiting message, dispatching each; the messages taken, in order.
    std::vector<MSG> Drain() {
        std::vector<MSG> out;
        MSG m;
        // Runs until the queue is empty, so messages posted while dispatching, and the WM_CHAR
        // that TranslateMessage adds, are taken and returned as well.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            out.push_back(m);
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        return out;
    }
    std::vector<UINT> Messages(const std::vector<MSG>& msgs) {
        std::vector<UINT> out;
        for (const MSG& m : msgs)
            out.push_back(m.message);
        return out;
    }
    HWND window = nullptr;
};

} // namespace window_test
