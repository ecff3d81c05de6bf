// Random bursts of window-state changes (seeded): resizes and maximise, minimise and restore from
// the window manager, the game's full-screen switch and its Ctrl+F12 borderless switch. After each
// burst settles, the window's client area, the device's back buffer and the presented frame must
// agree, and a screenshot must hold the presented frame.
#include "shell_fixture.h"
#include "support/guards.h"

#include "base/settings.h"
#include "base/shell_state.h"
#include "d3d9.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/engine_config.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The settings and screen globals a run changes, put back when it ends.
class ScreenGlobalsGuard {
  public:
    ScreenGlobalsGuard() {
        std::memcpy(options_, SettingsWindow::Options, sizeof(options_));
        config_ = smConfig;
        windowed_ = bWindowed;
    }
    ~ScreenGlobalsGuard() {
        std::memcpy(SettingsWindow::Options, options_, sizeof(options_));
        smConfig = config_;
        bWindowed = windowed_;
        BorderlessWindow = 0;
        WinSizeX = 800;
        WinSizeY = 600;
    }

  private:
    SettingOption options_[SET_COUNT];
    smCONFIG config_;
    int windowed_;
};

struct SeededRun {
    unsigned seed;
    int autoAdjust;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

class WindowStateTest : public shell_test::ShellFixture {
  protected:
    void TearDown() override {
        ReleaseDirect3D();
        ShellFixture::TearDown();
    }

    // A windowed game as start-up makes it: overlapped window of 800 x 600 client pixels, device
    // of that size, the character selection drawn. Not the login screen: the first key skips its
    // opening, and its panel then gives the id field every key, Ctrl+End too, so no screenshot.
    void StartWindowed(int autoAdjust) {
        for (SettingOption& o : SettingsWindow::Options)
            o = SettingOption{};
        SettingsWindow::ResetToDefaults();
        for (SettingOption& o : SettingsWindow::Options)
            o.applied = o.edited;
        SettingsWindow::Options[SET_WINDOWED].applied = SettingsWindow::Options[SET_WINDOWED].edited = 1;
        SettingsWindow::Options[SET_AUTO_ADJUST].applied = SettingsWindow::Options[SET_AUTO_ADJUST].edited =
            autoAdjust;
        SettingsWindow::Options[SET_MUSIC].applied = SettingsWindow::Options[SET_MUSIC].edited = 0;
        smConfig.screenWidth = 800;
        smConfig.screenHeight = 600;
        BorderlessWindow = 0;
        bWindowed = 1;
        SetWindowLongA(MainWindow, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        RECT r{0, 0, 800, 600};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(MainWindow, nullptr, 100, 100, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOZORDER);
        ASSERT_TRUE(CreateD3D());
        ASSERT_TRUE(SetDisplayMode(MainWindow, 800, 600, 32));
        StartScreenState = 2;
        SetGameMode(1);
        Settle();
        ASSERT_EQ(StartScreenState, 2);
        ASSERT_EQ(ActiveChatEdit, nullptr) << "a text field would take the screenshot keys";
    }

    // The settings window's Save with the window mode switched and a screen size chosen.
    void SwitchFullScreen(std::mt19937& rng) {
        static const struct {
            int ratio, choice;
        } kSizes[] = {{0, 0}, {0, 1}, {2, 5}, {3, 9}}; // 800x600, 1024x768, 1280x720, 1280x800
        const auto& size = kSizes[rng() % std::size(kSizes)];
        SettingsWindow::Options[SET_WINDOWED].edited = !SettingsWindow::Applied(SET_WINDOWED);
        SettingsWindow::Options[SET_RATIO].edited = size.ratio;
        SettingsWindow::Options[SET_RESOLUTION].edited = size.choice;
        SettingsWindow::SaveGameIni();
    }

    // One random action; returns its name for the failure messages.
    std::string Act(std::mt19937& rng) {
        switch (rng() % 7) {
        case 0:
        case 1: {
            const int w = 1 + static_cast<int>(rng() % 3200), h = 1 + static_cast<int>(rng() % 2200);
            plat::InjectWindowChange(MainWindow, plat::WindowChange::Resized, w, h);
            return "resize " + std::to_string(w) + "x" + std::to_string(h);
        }
        case 2:
            plat::InjectWindowChange(MainWindow, plat::WindowChange::Maximized);
            return "maximise";
        case 3:
            plat::InjectWindowChange(MainWindow, plat::WindowChange::Minimized);
            return "minimise";
        case 4:
            plat::InjectWindowChange(MainWindow, plat::WindowChange::Restored);
            return "restore";
        case 5:
            SwitchFullScreen(rng);
            return SettingsWindow::Applied(SET_WINDOWED) ? "windowed" : "full screen";
        default:
            shell_test::QueueQuickCtrlKey(VK_F12);
            return "Ctrl+F12";
        }
    }

    // Every queued message handled and a frame drawn, until handling them starts nothing new.
    void Settle() {
        MSG m;
        for (int round = 0; round < 8; ++round) {
            int taken = 0;
            while (PumpOneMessage(&m))
                ++taken;
            Frame(0);
            if (!taken && !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) return;
        }
        ADD_FAILURE() << "the window kept producing messages";
    }

    static Image Shown() {
        Image img;
        if (!plat::ReadWindowImage(MainWindow, nullptr, 0, &img.width, &img.height)) return img;
        img.pixels.resize(size_t(img.width) * size_t(img.height));
        plat::ReadWindowImage(MainWindow, img.pixels.data(), img.pixels.size(), &img.width, &img.height);
        return img;
    }

    static Image BackBuffer() {
        Image img;
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(lpD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) return img;
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        img.width = int(desc.Width);
        img.height = int(desc.Height);
        D3DLOCKED_RECT lr;
        if (SUCCEEDED(surface->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            img.pixels.resize(size_t(img.width) * size_t(img.height));
            for (int y = 0; y < img.height; ++y)
                std::memcpy(img.pixels.data() + size_t(y) * img.width,
                            static_cast<const uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch,
                            size_t(img.width) * 4);
            surface->UnlockRect();
        }
        surface->Release();
        return img;
    }

    // The screenshot Ctrl+End saved (the only file in Capture), decoded; the file is removed.
    Image Screenshot() {
        Image img;
        const std::filesystem::path folder = std::filesystem::path(gameDir.dir().path()) / "Capture";
        if (!std::filesystem::exists(folder)) return img;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::filesystem::remove(e.path());
            IDirect3DTexture9* texture = nullptr;
            if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
                    lpD3DDevice, bytes.data(), UINT(bytes.size()), 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                    D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture)))
                return img;
            D3DSURFACE_DESC desc;
            texture->GetLevelDesc(0, &desc);
            img.width = int(desc.Width);
            img.height = int(desc.Height);
            D3DLOCKED_RECT lr;
            if (SUCCEEDED(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY))) {
                img.pixels.resize(size_t(img.width) * size_t(img.height));
                for (int y = 0; y < img.height; ++y)
                    std::memcpy(img.pixels.data() + size_t(y) * img.width,
                                static_cast<const uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch,
                                size_t(img.width) * 4);
                texture->UnlockRect(0);
            }
            texture->Release();
        }
        return img;
    }

    // Whether two pictures show the same colours: the window shows colour, the back buffer's alpha
    // byte is not shown. (A plain loop over the words: copies of pictures of up to 3200 x 2200 made
    // opaque cost the suite more than drawing them.)
    static bool SameColours(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size()) return false;
        const uint32_t* p = a.data();
        const uint32_t* q = b.data();
        for (size_t i = 0, n = a.size(); i < n; ++i)
            if ((p[i] ^ q[i]) & 0x00FFFFFFu) return false;
        return true;
    }

    void CheckAgreement(const std::string& what) {
        RECT client{};
        GetClientRect(MainWindow, &client);
        const Image back = BackBuffer();
        const Image shown = Shown();
        EXPECT_EQ(back.width, int(d3dpp.BackBufferWidth)) << what;
        EXPECT_EQ(back.height, int(d3dpp.BackBufferHeight)) << what;
        ASSERT_EQ(shown.width, back.width) << what;
        ASSERT_EQ(shown.height, back.height) << what;
        EXPECT_TRUE(SameColours(shown.pixels, back.pixels)) << what;
        // Maximised without the automatic adjustment, a window shows its old frame stretched; a
        // minimised one shows nothing.
        const LONG style = GetWindowLongA(MainWindow, GWL_STYLE);
        const bool stretched = SettingsWindow::Applied(SET_WINDOWED) && (style & WS_MAXIMIZE) &&
                               !SettingsWindow::Applied(SET_AUTO_ADJUST);
        if (!stretched && !(style & WS_MINIMIZE)) {
            EXPECT_EQ(client.right, back.width) << what;
            EXPECT_EQ(client.bottom, back.height) << what;
        }
        // The game lays itself out for the frame it draws, in full screen as in a window.
        if (!SettingsWindow::Applied(SET_WINDOWED)) {
            EXPECT_EQ(WinSizeX, back.width) << what;
            EXPECT_EQ(WinSizeY, back.height) << what;
        }
        shell_test::QueueQuickCtrlKey(VK_END);
        MSG m;
        while (PumpOneMessage(&m)) {
        }
        const Image shot = Screenshot();
        ASSERT_EQ(shot.width, shown.width) << what;
        ASSERT_EQ(shot.height, shown.height) << what;
        EXPECT_TRUE(SameColours(shot.pixels, Shown().pixels)) << what;
    }
};

TEST_F(WindowStateTest, FullScreenAtAnotherSizeLaysTheGameOutForThatSize) {
    ScreenGlobalsGuard guard;
    testing_support::ScopedValue<float> scaleX{UiScaleX}, scaleY{UiScaleY};
    testing_support::ScopedValue<int> centreX{ScreenCentreX}, centreY{ScreenCentreY};
    StartWindowed(0);
    SettingsWindow::Options[SET_WINDOWED].edited = 0;
    SettingsWindow::Options[SET_RATIO].edited = 0;
    SettingsWindow::Options[SET_RESOLUTION].edited = 1; // 1024 x 768
    SettingsWindow::SaveGameIni();
    Settle();
    EXPECT_EQ(int(d3dpp.BackBufferWidth), 1024);
    EXPECT_EQ(WinSizeX, 1024);
    EXPECT_EQ(WinSizeY, 768);
    EXPECT_EQ(ScreenCentreX, 512);
    EXPECT_EQ(ScreenCentreY, 384);
    EXPECT_FLOAT_EQ(UiScaleX, 1.28f);
    EXPECT_FLOAT_EQ(UiScaleY, 1.28f);
    CheckAgreement("full screen at 1024 x 768");
    SetGameMode(0);
}

TEST_F(WindowStateTest, SizeBackBufferAndFrameAgreeAfterEverySettledBurst) {
    const SeededRun runs[] = {{1, 0}, {2, 1}, {47, 1}, {2024, 0}};
    for (const SeededRun& run : runs) {
        ScreenGlobalsGuard guard;
        std::mt19937 rng(run.seed);
        StartWindowed(run.autoAdjust);
        for (int burst = 0; burst < 12; ++burst) {
            std::string what = "seed " + std::to_string(run.seed) + " burst " + std::to_string(burst) + ":";
            const int actions = 1 + static_cast<int>(rng() % 5);
            for (int i = 0; i < actions; ++i)
                what += " " + Act(rng);
            Settle();
            CheckAgreement(what);
            if (HasFatalFailure()) return;
        }
        SetGameMode(0);
        ReleaseDirect3D();
    }
}

} // namespace
