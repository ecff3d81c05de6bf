// GDI stand-in: bitmap resources loaded from the game folder and copied with BitBlt into the
// window's shown image (the splash and the loading lamp), over the last presented frame.
#include "d3d9_fixture.h"
#include "gdi.h"
#include "platform/display/present.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The colour of lamp pixel (x, y): opaque, red = x, green = y, blue 0x5A.
uint32_t LampPixel(int x, int y) {
    return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x5Au;
}

// A 24-bit bottom-up BMP of w x h from a pixel function.
template <class F> std::string Bmp24(int w, int h, F pixel) {
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + uint32_t(stride) * h;
    std::string b(size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            size_t at = 54 + size_t(h - 1 - y) * stride + size_t(x) * 3;
            b[at] = char(c), b[at + 1] = char(c >> 8), b[at + 2] = char(c >> 16);
        }
    return b;
}

struct GdiTest : ::testing::Test {
    GdiTest() {
        // Stored as .png: the loader goes by the content.
        game.dir().write("image/loading/lamp.png", Bmp24(74, 40, LampPixel));
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "GdiTestWindow";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "GdiTestWindow", "gdi", WS_POPUP, 0, 0, 120, 90, nullptr, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(window, nullptr);
    }
    ~GdiTest() override {
        DestroyWindow(window);
        UnregisterClassA("GdiTestWindow", nullptr);
    }

    std::vector<uint32_t> Shown(int* w = nullptr, int* h = nullptr) {
        std::vector<uint32_t> px;
        int sw = 0, sh = 0;
        EXPECT_TRUE(plat::ReadShownImage(window, &px, &sw, &sh));
        if (w) *w = sw;
        if (h) *h = sh;
        return px;
    }

    // The lamp's frame (0 upper, 1 lower) blitted to (x, y) the way the lamp thread does it.
    bool BlitLampFrame(int frame, int x, int y) {
        HBITMAP bmp = LoadBitmapA(nullptr, "IDB_LOADIMG");
        EXPECT_NE(bmp, nullptr);
        HDC dc = GetDC(window);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bmp);
        EXPECT_NE(old, nullptr);
        BOOL ok = BitBlt(dc, x, y, 74, 20, mem, 0, 20 * frame, SRCCOPY);
        EXPECT_EQ(SelectObject(mem, old), bmp);
        EXPECT_TRUE(DeleteDC(mem));
        EXPECT_TRUE(DeleteObject(bmp));
        EXPECT_EQ(ReleaseDC(window, dc), 1);
        return ok != FALSE;
    }

    testing_support::ScopedGameDir game;
    HWND window = nullptr;
};

TEST_F(GdiTest, BlitsTheLampFrameIntoTheShownImage) {
    // Nothing presented yet: the block lands on a black image of the client size.
    ASSERT_TRUE(BlitLampFrame(1, 23, 70));
    int w = 0, h = 0;
    std::vector<uint32_t> px = Shown(&w, &h);
    ASSERT_EQ(w, 120);
    ASSERT_EQ(h, 90);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inLamp = x >= 23 && x < 97 && y >= 70 && y < 90;
            uint32_t want = inLamp ? LampPixel(x - 23, y - 70 + 20) : 0xFF000000u;
            ASSERT_EQ(px[size_t(y) * w + x], want) << x << "," << y;
        }
}

TEST_F(GdiTest, DrawsOverTheLastPresentedFrame) {
    d3d9test::TestDevice t(120, 90);
    t.Clear(0xFF336699);
    ASSERT_EQ(t.dev->Present(nullptr, nullptr, window, nullptr), D3D_OK);
    t.Pixels();                            // the presented frame is drawn and shown
    ASSERT_TRUE(BlitLampFrame(0, -10, 5)); // the left edge is cut off
    int w = 0;
    std::vector<uint32_t> px = Shown(&w);
    EXPECT_EQ(px[size_t(5) * w + 0], LampPixel(10, 0));
    EXPECT_EQ(px[size_t(24) * w + 63], LampPixel(73, 19));
    EXPECT_EQ(px[size_t(24) * w + 64], 0xFF336699u);
    EXPECT_EQ(px[size_t(4) * w + 10], 0xFF336699u);
    // The next present replaces the shown image.
    ASSERT_EQ(t.dev->Present(nullptr, nullptr, window, nullptr), D3D_OK);
    t.Pixels();
    EXPECT_EQ(Shown(&w)[size_t(5) * w + 0], 0xFF336699u);
}

TEST_F(GdiTest, ADestroyedWindowShowsNothing) {
    ASSERT_TRUE(BlitLampFrame(0, 0, 0));
    HWND gone = window;
    DestroyWindow(window);
    EXPECT_FALSE(plat::ReadShownImage(gone, nullptr, nullptr, nullptr));
    HDC dc = GetDC(gone);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = LoadBitmapA(nullptr, "IDB_LOADIMG");
    SelectObject(mem, bmp);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 74, 20, mem, 0, 0, SRCCOPY));
    DeleteDC(mem);
    DeleteObject(bmp);
    ReleaseDC(gone, dc);
    window = CreateWindowExA(0, "GdiTestWindow", "gdi", WS_POPUP, 0, 0, 120, 90, nullptr, nullptr, nullptr,
                             nullptr);
}

TEST_F(GdiTest, BlitsFromAnotherThread) {
    std::thread lamp([this] { EXPECT_TRUE(BlitLampFrame(0, 0, 0)); });
    lamp.join();
    int w = 0;
    EXPECT_EQ(Shown(&w)[size_t(19) * w + 73], LampPixel(73, 19));
}

// What the lamp thread draws reaches the screen again from the main thread's pump, once.
int g_presents = 0;
uint32_t g_presentedCorner = 0;
void CountingPresent(HWND, const uint32_t* pixels, int, int, int) {
    g_presents++;
    g_presentedCorner = pixels[0];
}

TEST_F(GdiTest, ThePumpShowsWhatOtherThreadsDrew) {
    plat::PresentFn previous = plat::GetPresentFn();
    plat::SetPresentFn(CountingPresent);
    g_presents = 0;
    std::thread lamp([this] { EXPECT_TRUE(BlitLampFrame(1, 0, 0)); });
    lamp.join();
    EXPECT_EQ(g_presents, 1); // tried at once (a real window shows it only on the main thread)
    plat::PresentChangedShownImages();
    EXPECT_EQ(g_presents, 2);
    EXPECT_EQ(g_presentedCorner, LampPixel(0, 20));
    plat::PresentChangedShownImages(); // nothing new
    EXPECT_EQ(g_presents, 2);
    plat::SetPresentFn(previous);
}

TEST_F(GdiTest, MissingOrUnknownBitmapsLoadNothing) {
    EXPECT_EQ(LoadBitmapA(nullptr, "IDB_LOADING_JAPAN"), nullptr); // no splash file in this folder
    EXPECT_EQ(LoadBitmapA(nullptr, "IDB_SOMETHING_ELSE"), nullptr);
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(101)), nullptr);
    game.dir().write("image/loading/lamp_glow.png", "not an image at all");
    EXPECT_EQ(LoadBitmapA(nullptr, "IDB_LOADINGLAMP"), nullptr);

    HDC dc = GetDC(window);
    HDC mem = CreateCompatibleDC(dc);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 10, 10, mem, 0, 0, SRCCOPY)); // nothing selected
    HBITMAP bmp = LoadBitmapA(nullptr, "idb_loadimg");          // names ignore case
    ASSERT_NE(bmp, nullptr);
    BITMAP info{};
    EXPECT_EQ(GetObjectA(bmp, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 74);
    EXPECT_EQ(info.bmHeight, 40);
    SelectObject(mem, bmp);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 10, 10, mem, 0, 0, 0x00EE0086)); // only SRCCOPY
    // Deleted while selected: it lives on until the context lets it go.
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(BitBlt(dc, 0, 0, 10, 10, mem, 0, 0, SRCCOPY));
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_FALSE(DeleteObject(bmp)); // now gone: a stale handle
    EXPECT_FALSE(DeleteDC(mem));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
}

// The sample game folder's bitmaps have the sizes the splash and the lamp are blitted with.
TEST(GdiDataTest, SampleBitmapsHaveTheResourceSizes) {
    struct Case {
        const char* name;
        int w, h;
    } cases[] = {{"IDB_LOADING_JAPAN", 500, 300}, {"IDB_LOADIMG", 74, 40}, {"IDB_LOADINGLAMP", 74, 20}};
    std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(GAME_DATA_DIR);
    for (const Case& c : cases) {
        HBITMAP bmp = LoadBitmapA(nullptr, c.name);
        ASSERT_NE(bmp, nullptr) << c.name;
        BITMAP info{};
        ASSERT_EQ(GetObjectA(bmp, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmWidth, c.w) << c.name;
        EXPECT_EQ(info.bmHeight, c.h) << c.name;
        DeleteObject(bmp);
    }
    std::filesystem::current_path(previous);
}

TEST_F(GdiTest, FontsAreMadeAndDeleted) {
    HFONT font = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, VIETNAMESE_CHARSET, 0, 0, 0, 0, "Tahoma");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
    game.dir().write("game/fonts/broken.ttf", "not a font");
    EXPECT_EQ(AddFontResourceExA("game\\fonts\\Broken.ttf", FR_PRIVATE, nullptr), 0);
    EXPECT_EQ(AddFontResourceExA("game\\fonts\\Missing.ttf", FR_PRIVATE, nullptr), 0);
}

} // namespace
