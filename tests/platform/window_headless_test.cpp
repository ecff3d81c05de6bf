// The window layer in a program without a display layer (the server): windows, their states and
// the queue work on the layer's records alone, and the calls that would reach a display answer as
// headless.
#include "platform/window/window_state.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

namespace {

// No display layer for the life of the object, as in a program that does not link one.
class ScopedNoDisplay {
  public:
    ScopedNoDisplay() : kept_(plat::win::CurrentDisplayBackend()) { plat::win::SetDisplayBackend(nullptr); }
    ~ScopedNoDisplay() { plat::win::SetDisplayBackend(kept_); }
    ScopedNoDisplay(const ScopedNoDisplay&) = delete;
    ScopedNoDisplay& operator=(const ScopedNoDisplay&) = delete;

  private:
    const plat::win::DisplayBackend* kept_;
};

class WindowHeadlessTest : public window_test::WindowFixture {
  protected:
    ScopedNoDisplay noDisplay_;
};

TEST_F(WindowHeadlessTest, WindowsChangeStateAndPassMessagesWithoutADisplay) {
    EXPECT_FALSE(plat::WindowHasDisplay());
    EXPECT_TRUE(SetWindowTextA(window, "server"));
    ShowWindow(window, SW_SHOWNORMAL);
    ShowWindow(window, SW_MAXIMIZE);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    // A maximised window's client area spans the screen area a headless layer reports; its
    // caption stays on the screen.
    EXPECT_EQ(client.right - client.left, 1920);
    EXPECT_GT(client.bottom - client.top, 0);
    EXPECT_LE(client.bottom - client.top, 1080);
    ASSERT_TRUE(PostMessageA(window, WM_USER + 5, 7, 9));
    bool delivered = false;
    for (const MSG& m : Drain())
        if (m.message == WM_USER + 5 && m.wParam == 7 && m.lParam == 9) delivered = true;
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(WindowHeadlessTest, DisplayCallsAnswerAsHeadless) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(MessageBoxA(window, "text", "caption", MB_ICONERROR), IDOK);
    const int shown = ShowCursor(FALSE);
    EXPECT_EQ(ShowCursor(TRUE), shown + 1);
}

} // namespace
