#include "shell_fixture.h"

#include "app/engine_config.h"
#include "app/settings.h"
#include "app/wnd_proc.h"
#include "engine/d3d_device.h"
#include "interface/interface_states.h"
#include "net/chat_input.h"
#include "screens/start_screens.h"

#include <cstring>
#include <filesystem>

namespace {

class WndProcTest : public shell_test::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        ActiveChatEdit = nullptr;
        ChatBoxOpen = 0;
        ChatHistoryScroll = ChatHistoryLines = 0;
        GameClockTicks = GameMinutes = 0;
        DisconnectReason = 0;
        DisconnectTime = 0;
        BorderlessWindow = 0;
        SettingsWindow::IsOpen = false;
        SettingsWindow::Options[SET_WINDOWED].applied = 1;
        SettingsWindow::Options[SET_AUTO_ADJUST].applied = 0;
        std::memset(ShortCutMacros, 0, sizeof ShortCutMacros);
        InterfaceMainBar::chatLayoutSmall = 0;
    }
    void TearDown() override {
        DisconnectReason = 0;
        DisconnectTime = 0;
        ReleaseDirect3D();
        SettingsWindow::IsOpen = false;
        std::memset(ShortCutMacros, 0, sizeof ShortCutMacros);
        ShellFixture::TearDown();
    }
    void Pump() {
        MSG m;
        while (PumpOneMessage(&m)) {
        }
    }
    void Input(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        plat::InjectInput(MainWindow, message, wParam, lParam);
        Pump();
    }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        return WndProc(MainWindow, message, wParam, lParam);
    }
    std::string EditText() {
        char text[128] = {};
        GetWindowTextA(ChatEdit, text, sizeof text);
        return text;
    }
};

TEST_F(WndProcTest, SystemKeysOtherThanF10AreSwallowed) {
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_F4, 0x20000000), 0);
    Pump();
    EXPECT_EQ(QuitRequested, 0); // Alt+F4 does not close the window
    EXPECT_FALSE(SettingsWindow::IsOpen);
}

TEST_F(WndProcTest, AltF10ArrivesAsF10AndTogglesTheSettingsWindow) {
    Send(WM_SYSKEYDOWN, VK_F10, 0x20000000);
    Pump();
    EXPECT_TRUE(SettingsWindow::IsOpen);
    Send(WM_SYSKEYUP, VK_F10, 0xE0000000);
    Send(WM_KEYDOWN, VK_F10);
    EXPECT_FALSE(SettingsWindow::IsOpen);
}

TEST_F(WndProcTest, CtrlF12SwitchesToBorderlessAndBack) {
    Input(WM_KEYDOWN, VK_CONTROL);
    Send(WM_KEYDOWN, VK_F12);
    EXPECT_EQ(BorderlessWindow, 1);
    LONG style = GetWindowLongA(MainWindow, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0);
    Send(WM_KEYDOWN, VK_F12);
    EXPECT_EQ(BorderlessWindow, 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(MainWindow, GWL_STYLE)), 0x94CF0008u);
    EXPECT_EQ(GetWindowLongA(MainWindow, GWL_EXSTYLE), WS_EX_WINDOWEDGE);
    Input(WM_KEYUP, VK_CONTROL);
}

TEST_F(WndProcTest, KeysSetAndClearTheirByteAndLargeCodesIndexNothing) {
    Send(WM_KEYDOWN, 'A');
    EXPECT_EQ(KeyDownTable['A'], 1);
    Send(WM_KEYUP, 'A');
    EXPECT_EQ(KeyDownTable['A'], 0);
    Send(WM_KEYDOWN, 0x1234);
    Send(WM_KEYUP, 0x1234);
}

TEST_F(WndProcTest, CtrlFunctionKeyOpensChatAndAppendsItsMacro) {
    std::strcpy(ShortCutMacros[3], "hello");
    Input(WM_KEYDOWN, VK_CONTROL);
    Send(WM_KEYDOWN, VK_F3);
    EXPECT_EQ(ActiveChatEdit, ChatEdit);
    EXPECT_EQ(ChatBoxOpen, 1);
    EXPECT_EQ(EditText(), "hello");
    Input(WM_KEYUP, VK_CONTROL);
}

TEST_F(WndProcTest, AMacroEndingInReturnIsSentAtOnce) {
    std::strcpy(ShortCutMacros[0], "bye\r");
    Input(WM_KEYDOWN, VK_CONTROL);
    Send(WM_KEYDOWN, VK_F10);
    EXPECT_EQ(ActiveChatEdit, nullptr); // outside the game a sent line closes chat input
    Input(WM_KEYUP, VK_CONTROL);
}

TEST_F(WndProcTest, WheelOverTheChatHistoryScrollsOneLineAtMost) {
    ChatBoxOpen = 1;
    ChatHistoryLines = 40;
    MousePosX = 10;
    MousePosY = 500;
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 360));
    EXPECT_EQ(ChatHistoryScroll, 1);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    EXPECT_EQ(ChatHistoryScroll, 2);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-480)));
    EXPECT_EQ(ChatHistoryScroll, 1);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 60)); // less than one notch
    EXPECT_EQ(ChatHistoryScroll, 1);
}

TEST_F(WndProcTest, ChatAreaFollowsTheLayoutAndScreenSize) {
    const struct {
        int w, h, small, x, y;
        bool inside;
    } cases[] = {
        {800, 600, 0, 0, 412, true},    {800, 600, 0, 300, 562, true},  {800, 600, 0, 301, 500, false},
        {800, 600, 1, 294, 297, true},  {800, 600, 1, 10, 414, false},  {1024, 768, 0, 10, 580, true},
        {1024, 768, 0, 10, 579, false}, {1280, 1024, 1, 10, 837, true}, {1152, 600, 1, 10, 300, true}};
    for (const auto& c : cases) {
        WinSizeX = c.w;
        WinSizeY = c.h;
        InterfaceMainBar::chatLayoutSmall = c.small;
        EXPECT_EQ(IsPointInChatArea(c.x, c.y), c.inside) << c.w << "x" << c.h << " " << c.x << "," << c.y;
    }
}

TEST_F(WndProcTest, ResizeTakesTheSizeFromTheParameterAndResetsTheDevice) {
    ASSERT_TRUE(CreateD3D());
    ASSERT_TRUE(SetDisplayMode(MainWindow, 800, 600, 32));
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
    EXPECT_EQ(WinSizeX, 1024);
    EXPECT_EQ(WinSizeY, 768);
    EXPECT_EQ(ScreenCentreX, 512);
    EXPECT_EQ(ScreenCentreY, 384);
    EXPECT_EQ(ScreenFocal, 1024);
    EXPECT_FLOAT_EQ(UiScaleX, 1.28f);
    EXPECT_EQ(d3dpp.BackBufferWidth, 1024u);
    EXPECT_EQ(d3dpp.BackBufferHeight, 768u);
}

TEST_F(WndProcTest, ResizeLaysOutTheStartScreens) {
    ASSERT_TRUE(CreateD3D());
    ASSERT_TRUE(SetDisplayMode(MainWindow, 800, 600, 32));
    CreateStartScreens();
    ASSERT_NE(lpOpeningScreen, nullptr);
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
    EXPECT_EQ(lpOpeningScreen->originX, 212);
    EXPECT_EQ(lpOpeningScreen->originY, 147);
    EXPECT_EQ(lpCharSelectScreen->centreX, 512);
}

TEST_F(WndProcTest, CtrlEndAndCtrlHomeTakeScreenshots) {
    ASSERT_TRUE(CreateD3D());
    ASSERT_TRUE(SetDisplayMode(MainWindow, 64, 48, 32));
    const auto shots = [this](const char* extension) {
        int n = 0;
        const std::filesystem::path folder = std::filesystem::path(gameDir.dir().path()) / "Capture";
        if (!std::filesystem::exists(folder)) return 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            n += e.path().extension() == extension;
        return n;
    };
    Send(WM_KEYDOWN, VK_END); // without Ctrl: no picture
    Send(WM_KEYUP, VK_END);
    EXPECT_EQ(shots(".png"), 0);
    Input(WM_KEYDOWN, VK_CONTROL);
    Send(WM_KEYDOWN, VK_END);
    Send(WM_KEYUP, VK_END);
    EXPECT_EQ(shots(".png"), 1);
    Send(WM_KEYDOWN, VK_HOME);
    Send(WM_KEYUP, VK_HOME);
    EXPECT_EQ(shots(".jpg"), 1);
    Input(WM_KEYUP, VK_CONTROL);
}

TEST_F(WndProcTest, ResizeIgnoresMinimisingFullScreenAndUnadjustedMaximising) {
    Send(WM_SIZE, 1 /* SIZE_MINIMIZED */, MAKELPARAM(0, 0));
    Send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1600, 900));
    SettingsWindow::Options[SET_WINDOWED].applied = 0;
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
    EXPECT_EQ(WinSizeX, 800);
    EXPECT_EQ(WinSizeY, 600);
    SettingsWindow::Options[SET_WINDOWED].applied = 1;
    SettingsWindow::Options[SET_AUTO_ADJUST].applied = 1;
    Send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1600, 900));
    EXPECT_EQ(WinSizeX, 1600);
}

TEST_F(WndProcTest, EveryFourthClockTickIsAGameMinute) {
    for (int i = 0; i < 9; ++i)
        Send(WM_TIMER, 0);
    EXPECT_EQ(GameClockTicks, 9);
    EXPECT_EQ(GameMinutes, 3);
    GameMinutes = 60 * 25 - 1;
    GameClockTicks = 4;
    Send(WM_TIMER, 0);
    EXPECT_EQ(GameHour, 1);
    EXPECT_EQ(GameMinute, 0);
}

TEST_F(WndProcTest, DisconnectNoticesRecordTheKindAndSomeEndTheGame) {
    Send(0x2B11, 0);
    EXPECT_EQ(DisconnectReason, DISCONNECT_NOTICE_LOST);
    EXPECT_EQ(QuitRequested, 0);
    for (UINT code : {0x2B1Bu, 0x2B1Cu, 0x2B7Fu}) {
        QuitRequested = 0;
        Send(code, 0);
        EXPECT_EQ(QuitRequested, 1) << code;
    }
}

TEST_F(WndProcTest, TheLinkWindowMessagesReachOnlyWindowsOfThisProcess) {
    // The connect, close and notice messages act on what they carry; the queue takes messages only
    // for windows this process made, so no other program can send them.
    const HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7F00DEAD));
    for (UINT code : {WM_USER + 12u, WM_USER + 13u, 0x2B11u, 0x2B1Bu, 0x2B1Cu, 0x2B7Fu})
        EXPECT_FALSE(PostMessageA(foreign, code, 1, 0)) << code;
    Pump();
    EXPECT_EQ(DisconnectTime, 0u);
    EXPECT_EQ(DisconnectReason, 0);
    EXPECT_EQ(QuitRequested, 0);
}

TEST_F(WndProcTest, MouseMovesKeepDeltasAndTravel) {
    PrevMouseX = PrevMouseY = 0;
    MouseTravel = 0;
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 50));
    EXPECT_EQ(MousePosX, 20);
    EXPECT_EQ(MouseViewY, 50);
    EXPECT_EQ(MouseDeltaX, 10);
    EXPECT_EQ(MouseDeltaY, -10);
    EXPECT_EQ(MouseTravel, 70 + 20);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 50));
    EXPECT_EQ(LeftButtonHeld, 1);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(20, 50));
    EXPECT_EQ(LeftButtonHeld, 0);
}

TEST_F(WndProcTest, WindowMessagesWithFixedResults) {
    EXPECT_EQ(Send(WM_KILLFOCUS, 0), 1);
    EXPECT_EQ(Send(WM_NCACTIVATE, 0), 0);
    EXPECT_EQ(Send(WM_CHAR, '\r'), 1);
    EXPECT_EQ(Send(WM_CHAR, 'a'), 0);
    EXPECT_EQ(Send(WM_CLOSE, 0), 0);
    EXPECT_EQ(QuitRequested, 1);
}

} // namespace
