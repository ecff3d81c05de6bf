// Window rectangles and show states: the frame cached until it is recalculated, maximise, minimise
// and restore from the program and from the window system, and a full-screen device's display.
#include "d3d9.h"
#include "window_fixture.h"

#include <string>

using namespace window_test;

namespace {

class WindowGeometryTest : public WindowFixture {
  protected:
    // The client size, or -1 x -1 when there is no such window.
    static std::pair<int, int> Client(HWND w) {
        RECT r{-1, -1, -1, -1};
        if (!GetClientRect(w, &r)) return {-1, -1};
        return {r.right, r.bottom};
    }
    // The WM_SIZE messages the window got (sent, or posted and now taken), as "type wxh".
    std::vector<std::string> Sizes() {
        Drain();
        std::vector<std::string> out;
        for (const Seen& s : seen)
            if (s.message == WM_SIZE)
                out.push_back(std::to_string(s.wParam) + " " + std::to_string(LOWORD(s.lParam)) + "x" +
                              std::to_string(HIWORD(s.lParam)));
        seen.clear();
        return out;
    }
    using Sizes_t = std::vector<std::string>;
};

TEST_F(WindowGeometryTest, AStyleChangeKeepsTheClientAreaUntilTheFrameIsRecalculated) {
    ASSERT_EQ(Client(window), std::make_pair(800, 600));
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(Client(window), std::make_pair(800, 600));
    EXPECT_EQ(Sizes(), Sizes_t{});
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Client(window), std::make_pair(816, 639));
    EXPECT_EQ(Sizes(), Sizes_t{"0 816x639"});
    // A resize recalculates the frame as well.
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(Client(window), std::make_pair(816, 639));
    MoveWindow(window, 0, 0, 900, 700, TRUE);
    EXPECT_EQ(Client(window), std::make_pair(884, 661));
    EXPECT_EQ(Sizes(), Sizes_t{"0 884x661"});
}

// The screen area is 1920 x 1080 without a display; a maximised overlapped window's client area
// covers it below the 23-pixel caption.
TEST_F(WindowGeometryTest, ShowStatesMoveTheWindowAndSendTheirSize) {
    const struct {
        int show;
        Sizes_t sizes;
        int w, h;
        bool maximized;
    } steps[] = {
        {SW_SHOWNORMAL, {"0 800x600"}, 800, 600, false}, // the first showing reports the size
        {SW_SHOWNORMAL, {}, 800, 600, false},
        {SW_MAXIMIZE, {"2 1920x1057"}, 1920, 1057, true},
        {SW_MAXIMIZE, {}, 1920, 1057, true},
        {SW_MINIMIZE, {"1 0x0"}, 1920, 1057, false},
        {SW_RESTORE, {"2 1920x1057"}, 1920, 1057, true}, // back to maximised
        {SW_SHOWDEFAULT, {"0 800x600"}, 800, 600, false},
        {SW_MINIMIZE, {"1 0x0"}, 800, 600, false},
        {SW_RESTORE, {"0 800x600"}, 800, 600, false},
        {SW_MAXIMIZE, {"2 1920x1057"}, 1920, 1057, true},
        {SW_MINIMIZE, {"1 0x0"}, 1920, 1057, false},
        {SW_SHOWNORMAL, {"0 800x600"}, 800, 600, false}, // normal, not the state before minimising
    };
    for (const auto& st : steps) {
        ShowWindow(window, st.show);
        EXPECT_EQ(Sizes(), st.sizes) << st.show;
        EXPECT_EQ(Client(window), std::make_pair(st.w, st.h)) << st.show;
        EXPECT_EQ((GetWindowLongA(window, GWL_STYLE) & WS_MAXIMIZE) != 0, st.maximized) << st.show;
    }
}

TEST_F(WindowGeometryTest, WindowSystemChangesQueueTheirSize) {
    ShowWindow(window, SW_SHOWNORMAL);
    Sizes();
    const struct {
        plat::WindowChange change;
        int w, h;
        Sizes_t sizes;
        int clientW, clientH;
    } steps[] = {
        {plat::WindowChange::Resized, 1024, 768, {"0 1024x768"}, 1024, 768},
        {plat::WindowChange::Resized, 1024, 768, {}, 1024, 768},
        {plat::WindowChange::Maximized, 0, 0, {"2 1920x1057"}, 1920, 1057},
        {plat::WindowChange::Restored, 0, 0, {"0 1024x768"}, 1024, 768},
        {plat::WindowChange::Maximized, 0, 0, {"2 1920x1057"}, 1920, 1057},
        {plat::WindowChange::Resized, 640, 480, {"0 640x480"}, 640, 480}, // dragging restores
        {plat::WindowChange::Minimized, 0, 0, {"1 0x0"}, 640, 480},
        {plat::WindowChange::Resized, 300, 200, {}, 640, 480}, // nothing to resize while minimised
        {plat::WindowChange::Restored, 0, 0, {"0 640x480"}, 640, 480},
        {plat::WindowChange::Resized, 1, 1, {"0 1x1"}, 1, 1},
    };
    for (const auto& st : steps) {
        plat::InjectWindowChange(window, st.change, st.w, st.h);
        EXPECT_EQ(Sizes(), st.sizes) << static_cast<int>(st.change);
        EXPECT_EQ(Client(window), std::make_pair(st.clientW, st.clientH)) << static_cast<int>(st.change);
    }
}

// While a full-screen device owns the display the window covers it at the device's size; what the
// program does to the window's rectangle meanwhile takes effect when the device gives it back.
TEST_F(WindowGeometryTest, AFullScreenDeviceCoversTheDisplayAtItsSizeUntilItGivesItBack) {
    ShowWindow(window, SW_SHOWNORMAL);
    Sizes();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 1024;
    pp.BackBufferHeight = 768;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = window;
    pp.Windowed = FALSE;
    IDirect3DDevice9* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev),
              D3D_OK);
    EXPECT_EQ(Client(window), std::make_pair(1024, 768));
    EXPECT_EQ(Sizes(), Sizes_t{"0 1024x768"});
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    // The window system cannot resize it; the program's rectangle waits.
    plat::InjectWindowChange(window, plat::WindowChange::Resized, 300, 200);
    plat::InjectWindowChange(window, plat::WindowChange::Maximized);
    MoveWindow(window, 50, 50, 500, 400, TRUE);
    EXPECT_EQ(Client(window), std::make_pair(1024, 768));
    ShowWindow(window, SW_MAXIMIZE);
    EXPECT_EQ(Client(window), std::make_pair(1024, 768));
    EXPECT_EQ(Sizes(), Sizes_t{"2 1024x768"});
    // A reset to another size moves the display with it.
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    ASSERT_EQ(dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(Client(window), std::make_pair(800, 600));
    EXPECT_EQ(Sizes(), Sizes_t{"2 800x600"});
    // Back to a window: maximised on the desktop, as the program asked meanwhile; restoring it
    // gives the rectangle it was moved to.
    pp.Windowed = TRUE;
    ASSERT_EQ(dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(Client(window), std::make_pair(1920, 1057));
    EXPECT_EQ(Sizes(), Sizes_t{"2 1920x1057"});
    ShowWindow(window, SW_RESTORE);
    EXPECT_EQ(Client(window), std::make_pair(484, 361));
    plat::InjectWindowChange(window, plat::WindowChange::Resized, 300, 200);
    EXPECT_EQ(Client(window), std::make_pair(300, 200));
    // A full-screen device that goes away gives the display back.
    pp.Windowed = FALSE;
    ASSERT_EQ(dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(Client(window), std::make_pair(800, 600));
    dev->Release();
    d3d->Release();
    EXPECT_EQ(Client(window), std::make_pair(300, 200));
}

} // namespace
