/*
 * Drives the game's window procedure with keyboard, mouse, size, timer and private messages and
 * checks what they leave in the global state. A message goes either straight into WndProc, which
 * gives its result, or through the platform's input queue, which is then drained. Much of the
 * outcome depends on shared globals such as GameMode, KeyDownTable and the applied settings, so
 * the fixture saves many of them, starts each test from known values and restores them afterwards.
 * Logic steps run only where a test asks for them, which matters for keys because a release can
 * wait for the next step.
 */
#include "shell_fixture.h"

#include "app/frame_loop.h"
#include "app/mouse_actions.h"
#include "app/wnd_proc.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "clan/voice/mic_mixer.h"
#include "clan/voice/voice_chat_bridge.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/engine_config.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/guide_map.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/chat_input.h"
#include "net/server_links.h"
#include "screens/screen_input.h"
#include "screens/start_screens.h"
#include "skills/running_skills.h"
#include "skills/skill_values.h"
#include "skills/timed_boosts.h"
#include "support/guards.h"
#include "units/unit.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The guard members save their globals while the fixture is constructed and restore them when it
// is destroyed, so saving comes before SetUp and restoring after TearDown. A global that a test
// changes and no member here covers needs its own guard in that test.
class WndProcTest : public shell_test::ShellFixture {
  protected:
    // What the tests press, open and switch is put back, so that a key left down or a chat line
    // left open does not reach the next test.
    testing_support::ScopedBytes<decltype(KeyDownTable)> keys{KeyDownTable};
    testing_support::ScopedValue<decltype(ActiveChatEdit)> chatEdit{ActiveChatEdit};
    testing_support::ScopedValue<decltype(ChatBoxOpen)> chatBox{ChatBoxOpen};
    testing_support::ScopedValue<decltype(ChatHistoryScroll)> chatScroll{ChatHistoryScroll};
    testing_support::ScopedValue<decltype(ChatHistoryLines)> chatLines{ChatHistoryLines};
    testing_support::ScopedValue<decltype(GameClockTicks)> clockTicks{GameClockTicks};
    testing_support::ScopedValue<decltype(GameMinutes)> minutes{GameMinutes};
    testing_support::ScopedValue<decltype(BorderlessWindow)> borderless{BorderlessWindow};
    testing_support::ScopedValue<decltype(SettingsWindow::IsOpen)> settingsOpen{SettingsWindow::IsOpen};
    testing_support::ScopedBytes<decltype(SettingsWindow::Options)> options{SettingsWindow::Options};
    testing_support::ScopedBytes<decltype(ShortCutMacros)> macros{ShortCutMacros};
    testing_support::ScopedValue<decltype(InterfaceMainBar::chatLayoutSmall)> chatLayout{
        InterfaceMainBar::chatLayoutSmall};
    // A double click off the interface leaves a walk for the next release in the world: one left
    // over made a later suite's press on a window walk its player.
    testing_support::ScopedBytes<decltype(DoubleClickPending)> doubleClick{DoubleClickPending};
    testing_support::ScopedValue<decltype(leftDoubleClick)> leftDouble{leftDoubleClick};
    testing_support::ScopedValue<decltype(CharSelectDoubleClick)> selectDouble{CharSelectDoubleClick};

    // The old values are already saved when this runs, so it may overwrite them freely.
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
        // The resize tests rely on these two: in a window WM_SIZE is acted on, and without the
        // automatic adjustment a maximise is ignored.
        SettingsWindow::Options[SET_WINDOWED].applied = 1;
        SettingsWindow::Options[SET_AUTO_ADJUST].applied = 0;
        std::memset(ShortCutMacros, 0, sizeof ShortCutMacros);
        InterfaceMainBar::chatLayoutSmall = 0;
    }
    void TearDown() override {
        DisconnectReason = 0;
        DisconnectTime = 0;
        // This runs after every test, also those that made no device, and before the base fixture
        // takes down its own part.
        ReleaseDirect3D();
        SettingsWindow::IsOpen = false;
        std::memset(ShortCutMacros, 0, sizeof ShortCutMacros);
        ShellFixture::TearDown();
    }
    // Handles queued messages until none is left, including those that the handling itself adds.
    void Pump() {
        MSG m;
        while (PumpOneMessage(&m)) {
        }
    }
    // Takes the way of real input, through the platform and the queue, and returns once the
    // message has been handled. Use it where the platform has to know of the key or button as
    // well, as for a held Ctrl.
    void Input(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        plat::InjectInput(MainWindow, message, wParam, lParam);
        Pump();
    }
    // Calls the window procedure at once and hands back its result. Messages that the call posts
    // stay in the queue until Pump runs.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        return WndProc(MainWindow, message, wParam, lParam);
    }
    // The buffer starts zeroed, so an empty edit line gives an empty string; text past 127
    // characters would be cut.
    std::string EditText() {
        char text[128] = {};
        GetWindowTextA(ChatEdit, text, sizeof text);
        return text;
    }
};

TEST_F(WndProcTest, SystemKeysOtherThanF10AreSwallowed) {
    // Bit 29 of the lParam, 0x20000000, is the one Windows sets while Alt is held.
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_F4, 0x20000000), 0);
    // Drained first, so that a close request left in the queue would show in the checks below.
    Pump();
    EXPECT_EQ(QuitRequested, 0); // Alt+F4 does not close the window
    EXPECT_FALSE(SettingsWindow::IsOpen);
}

TEST_F(WndProcTest, AltF10ArrivesAsF10AndTogglesTheSettingsWindow) {
    Send(WM_SYSKEYDOWN, VK_F10, 0x20000000);
    // Draining the queue before the flag is read makes the check hold also when the key is passed
    // on as a posted message.
    Pump();
    EXPECT_TRUE(SettingsWindow::IsOpen);
    // 0xE0000000 sets bits 31, 30 and 29: a release, of a key that was down, with Alt held. It
    // ends the first press, so the plain F10 after it is a new one and closes the window.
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
    // No release comes between the two F12 presses, but an lParam of 0 leaves bit 30, the "was
    // already down" bit, clear, so neither is marked as an auto-repeat.
    Send(WM_KEYDOWN, VK_F12);
    EXPECT_EQ(BorderlessWindow, 0);
    // The whole style word is compared, not just the frame bits tested above. The cast is there
    // because the value has its top bit set and would be negative as a LONG.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(MainWindow, GWL_STYLE)), 0x94CF0008u);
    EXPECT_EQ(GetWindowLongA(MainWindow, GWL_EXSTYLE), WS_EX_WINDOWEDGE);
    Input(WM_KEYUP, VK_CONTROL);
}

// A key's byte is set by its press and cleared by its release; a release that comes before any
// logic step has seen the key down is held back to the end of the next step, so the step sees the
// press. A press again before that step ends the held release first: it is a new press, no repeat.
TEST_F(WndProcTest, KeysSetAndClearTheirByteAndLargeCodesIndexNothing) {
    // DOWN and UP are the messages for the A key; STEP runs one logic step, the only thing that
    // lets a held release through.
    enum Event { DOWN, UP, STEP };
    const struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<int> bytes; // the byte after each event
    } cases[] = {
        {"pressed, seen by a step, let go", {DOWN, STEP, UP, STEP}, {1, 1, 0, 0}},
        {"pressed and let go before a step", {DOWN, UP, STEP, STEP}, {1, 1, 0, 0}},
        {"held across steps", {DOWN, STEP, STEP, UP}, {1, 1, 1, 0}},
        {"tapped twice before a step", {DOWN, UP, DOWN, UP, STEP}, {1, 1, 1, 1, 0}},
        {"tapped, then pressed and held", {DOWN, UP, DOWN, STEP, STEP}, {1, 1, 1, 1, 1}},
    };
    // Take "tapped twice before a step": the press sets the byte, the release is held back (1),
    // the second press ends it and sets the byte anew (1), its own release is held back too (1),
    // and the step clears the byte at its end (0).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.events.size(); ++i) {
            if (c.events[i] == STEP)
                Steps(1);
            else
                Send(c.events[i] == DOWN ? WM_KEYDOWN : WM_KEYUP, 'A');
            EXPECT_EQ(KeyDownTable['A'], c.bytes[i]) << "after event " << i;
        }
        // The last case ends with the key still down. This release and the step after it give the
        // next case a clear byte, and do no harm where the key is already up.
        Send(WM_KEYUP, 'A');
        Steps(1);
    }
    // 0x1234 is 4660, far above the one-byte virtual-key codes. Nothing is expected of it but that
    // press, release and step run through.
    Send(WM_KEYDOWN, 0x1234);
    Send(WM_KEYUP, 0x1234);
    Steps(1);
}

// The second press of a quick double tap is a press of its own: Enter opens the chat input, and
// an Enter tapped right after sends the (empty) line, which closes it.
TEST_F(WndProcTest, ASecondQuickTapIsNoRepeat) {
    GameMode = 2;
    Send(WM_KEYDOWN, VK_RETURN);
    Send(WM_KEYUP, VK_RETURN);
    EXPECT_EQ(ActiveChatEdit, ChatEdit);
    // No step has run since the first tap, so its release is still held back and the byte for
    // Enter is still set. The press has to count as new all the same.
    Send(WM_KEYDOWN, VK_RETURN);
    Send(WM_KEYUP, VK_RETURN);
    EXPECT_EQ(ActiveChatEdit, nullptr);
    // Set back before the step, so that the step which lets the held release through runs outside
    // the field.
    GameMode = 0;
    Steps(1);
}

TEST_F(WndProcTest, TheTalkKeyStatesItsStateAtEachPressAndRelease) {
    testing_support::ScopedBytes<VoiceChatBridge> bridge{VoiceBridge};
    testing_support::ScopedValue<int> connected{voiceConnected, 1};
    testing_support::ScopedValue<int> talk{pushToTalk, 0};
    // With the mixer already marked open, the press has only the talk state left to deal with.
    testing_support::ScopedValue<int> mixer{micMixerOpen, 1}; // opened by an earlier press
    testing_support::ScopedValue<int> clanSent{clanInfoSent, 0};
    VoiceBridge.enabled = 1;
    VoiceBridge.pendingRequest = VOICE_REQUEST_NONE;
    Input(WM_KEYDOWN, 'G');
    EXPECT_EQ(pushToTalk, 1);
    EXPECT_EQ(VoiceBridge.pendingRequest, VOICE_RECORD_TALK);
    // The clan step of the same frame replaces it with the clan's record, which goes out.
    SetVoiceChatClanInfo("", "Hero", "Wolves", 7, 100);
    // There is one pending slot, and sending empties it. That is what lets the next check show
    // that the auto-repeat filled it again.
    SendVoiceChatRequest();
    EXPECT_EQ(VoiceBridge.pendingRequest, VOICE_REQUEST_NONE);
    // The held key's auto-repeat states the press again.
    Input(WM_KEYDOWN, 'G', 0x40220001);
    // In the lParam 0x40220001 the low word is the repeat count 1, 0x22 is the scan code and bit
    // 30 says the key was already down. Such repeats are not dropped for this key, which is how a
    // replaced talk record gets another chance.
    EXPECT_EQ(pushToTalk, 1);
    EXPECT_EQ(VoiceBridge.pendingRequest, VOICE_RECORD_TALK);
    SendVoiceChatRequest();
    // 0xC0220001 is the same lParam with bit 31 added, which marks a release.
    Input(WM_KEYUP, 'G', static_cast<LPARAM>(0xC0220001));
    EXPECT_EQ(pushToTalk, 0);
    // Press and release ask for the same kind of record; the state they report is the one in
    // pushToTalk.
    EXPECT_EQ(VoiceBridge.pendingRequest, VOICE_RECORD_TALK);
    // Without a voice connection the key is a plain key.
    SendVoiceChatRequest();
    // The slot is emptied just before, so a request found after this press could only come from
    // the press itself. The bridge stays enabled: the missing connection alone turns the key back
    // into a plain one.
    voiceConnected = 0;
    Input(WM_KEYDOWN, 'G');
    EXPECT_EQ(pushToTalk, 0);
    EXPECT_EQ(VoiceBridge.pendingRequest, VOICE_REQUEST_NONE);
    Input(WM_KEYUP, 'G', static_cast<LPARAM>(0xC0220001));
}

TEST_F(WndProcTest, EscapeOpensTheGameMenuOnlyInTheField) {
    testing_support::ScopedValue<decltype(GameMode)> mode{GameMode};
    testing_support::ScopedBytes<decltype(MainBarState)> bar{MainBarState};
    for (int m : {0, 1, 2}) {
        SCOPED_TRACE(m);
        GameMode = m;
        // Cleared in each round, so a menu opened in one mode cannot count for another.
        MainBarState.systemMenuShown = 0;
        Send(WM_KEYDOWN, VK_ESCAPE);
        Send(WM_KEYUP, VK_ESCAPE);
        EXPECT_EQ(MainBarState.systemMenuShown, m == 2 ? 1 : 0);
    }
}

TEST_F(WndProcTest, CtrlFunctionKeyOpensChatAndAppendsItsMacro) {
    // F3 takes the macro at index 3. It has no return at its end, so the text stays in the open
    // input line instead of being sent.
    std::strcpy(ShortCutMacros[3], "hello");
    Input(WM_KEYDOWN, VK_CONTROL);
    Send(WM_KEYDOWN, VK_F3);
    EXPECT_EQ(ActiveChatEdit, ChatEdit);
    EXPECT_EQ(ChatBoxOpen, 1);
    EXPECT_EQ(EditText(), "hello");
    Input(WM_KEYUP, VK_CONTROL);
}

TEST_F(WndProcTest, AMacroEndingInReturnIsSentAtOnce) {
    // F10 takes the macro at index 0, not 10.
    std::strcpy(ShortCutMacros[0], "bye\r");
    Input(WM_KEYDOWN, VK_CONTROL);
    Send(WM_KEYDOWN, VK_F10);
    EXPECT_EQ(ActiveChatEdit, nullptr); // outside the game a sent line closes chat input
    Input(WM_KEYUP, VK_CONTROL);
}

TEST_F(WndProcTest, WheelOverTheChatHistoryScrollsOneLineAtMost) {
    ChatBoxOpen = 1;
    ChatHistoryLines = 40;
    // The wheel messages below carry no position (lParam 0), so the stored mouse position decides.
    // (10, 500) lies in the normal layout's box for 800 x 600, which spans x 0 to 300 and y 412 to
    // 562.
    MousePosX = 10;
    MousePosY = 500;
    // The high word holds the wheel's turn, 120 to a notch. 360 is three notches and still moves
    // the history by one line.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 360));
    EXPECT_EQ(ChatHistoryScroll, 1);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    EXPECT_EQ(ChatHistoryScroll, 2);
    // Four notches the other way, again worth one line: 2 becomes 1. The cast to WORD keeps the
    // negative value's bit pattern, 0xFE20, in the high word.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-480)));
    EXPECT_EQ(ChatHistoryScroll, 1);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 60)); // less than one notch
    EXPECT_EQ(ChatHistoryScroll, 1);
}

// In the game with chat input open, Page Down moves the chat history back (older lines) and Page
// Up forward by the lines the chat window's last draw examined, within 0..32.
TEST_F(WndProcTest, PageKeysMoveTheChatScrollByOnePage) {
    // Reads GameMode when it is made and puts it back when the test body ends, so TearDown already
    // runs outside the field with the chat input closed. A failed check does not keep it from
    // running.
    struct ModeGuard {
        int saved = GameMode;
        ~ModeGuard() {
            GameMode = saved;
            ActiveChatEdit = nullptr;
        }
    } guard;
    GameMode = 2;
    struct Case {
        int lines, start;
        WPARAM key;
        int expected;
    } cases[] = {
        {14, 0, VK_NEXT, 14},   {14, 14, VK_NEXT, 28}, {14, 28, VK_NEXT, 32}, {32, 0, VK_NEXT, 32},
        {14, 28, VK_PRIOR, 14}, {14, 10, VK_PRIOR, 0}, {0, 5, VK_NEXT, 5},    {0, 5, VK_PRIOR, 5},
    };
    // With a page of 14 lines, 14 goes to 28, and 28 would go to 42 but stops at 32. Back from 10
    // would be -4 and stops at 0. A page of 0 lines leaves the scroll at 5 either way.
    for (const Case& c : cases) {
        // Set in each round because the page keys scroll the history only while chat input is
        // open.
        ActiveChatEdit = ChatEdit;
        ChatHistoryLines = c.lines;
        ChatHistoryScroll = c.start;
        Send(WM_KEYDOWN, c.key);
        Send(WM_KEYUP, c.key);
        EXPECT_EQ(ChatHistoryScroll, c.expected) << c.lines << " " << c.start << " " << c.key;
    }
}

TEST_F(WndProcTest, ChatAreaFollowsTheLayoutAndScreenSize) {
    const struct {
        int w, h, small, x, y;
        bool inside;
    } cases[] = {
        {800, 600, 0, 0, 412, true},    {800, 600, 0, 300, 562, true},  {800, 600, 0, 301, 500, false},
        {800, 600, 1, 294, 297, true},  {800, 600, 1, 10, 414, false},  {1024, 768, 0, 10, 580, true},
        {1024, 768, 0, 10, 579, false}, {1280, 1024, 1, 10, 837, true}, {1152, 600, 1, 10, 300, true}};
    // The cases sit on the edges: at 800 x 600 in the normal layout (300, 562) is the last point
    // inside and x 301 is out. In the small layout y 414 is one below the box, and 1152 x 600
    // shares that same box, so (10, 300) is inside.
    for (const auto& c : cases) {
        WinSizeX = c.w;
        WinSizeY = c.h;
        InterfaceMainBar::chatLayoutSmall = c.small;
        EXPECT_EQ(IsPointInChatArea(c.x, c.y), c.inside) << c.w << "x" << c.h << " " << c.x << "," << c.y;
    }
}

// Every row of the chat-history boxes, each at its four edges (inclusive) and one pixel past
// each. The client rule's rows take the client rectangle and the 2D draw offset.
TEST_F(WndProcTest, ChatAreaBoxesOfEveryScreenAndLayout) {
    testing_support::ScopedValue<int32_t> offset{DrawOffsetY};
    RECT client{};
    GetClientRect(MainWindow, &client);
    struct Row {
        int w, h, small;
        bool clientRule;
        int left, right, top, bottom; // the fixed boxes; for the client rule the right edge and top
    } rows[] = {
        {800, 600, 0, false, 0, 300, 412, 562},   {1024, 768, 0, false, 0, 300, 580, 730},
        {1280, 1024, 0, false, 0, 300, 836, 986}, {1152, 600, 0, true, 0, 300, 414, 0},
        {1600, 900, 0, true, 0, 300, 414, 0},     {800, 600, 1, false, 0, 294, 297, 413},
        {1024, 768, 1, false, 0, 294, 465, 581},  {1280, 1024, 1, false, 0, 294, 721, 837},
        {1152, 600, 1, false, 0, 294, 297, 413},  {1600, 900, 1, true, 0, 294, 300, 0},
    };
    // Two offsets show which rows follow it: the client-rule top of 414 becomes 434 at offset 20,
    // while a fixed box such as 412 to 562 has to stay where it is.
    for (int drawOffset : {0, 20}) {
        DrawOffsetY = drawOffset;
        for (const Row& r : rows) {
            // Only the size globals change, not the window, so the client rectangle read once
            // before the loops stays valid for every row.
            WinSizeX = r.w;
            WinSizeY = r.h;
            InterfaceMainBar::chatLayoutSmall = r.small;
            const int left = r.clientRule ? client.left : r.left;
            const int top = r.clientRule ? r.top + drawOffset : r.top;
            // client.bottom is the client height, one past the last pixel row, and the rule still
            // counts it as inside.
            const int bottom = r.clientRule ? client.bottom : r.bottom;
            const struct {
                int x, y;
                bool inside;
            } points[] = {{left, top, true},      {r.right, bottom, true},  {left, bottom, true},
                          {r.right, top, true},   {left - 1, top, false},   {r.right + 1, top, false},
                          {left, top - 1, false}, {left, bottom + 1, false}};
            for (const auto& p : points)
                EXPECT_EQ(IsPointInChatArea(p.x, p.y), p.inside)
                    << r.w << "x" << r.h << (r.small ? " small" : " normal") << " offset " << drawOffset
                    << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(WndProcTest, ResizeTakesTheSizeFromTheParameterAndResetsTheDevice) {
    ASSERT_TRUE(CreateD3D());
    ASSERT_TRUE(SetDisplayMode(MainWindow, 800, 600, 32));
    // The window itself keeps its size; the new width and height come only from the low and high
    // words of the lParam.
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
    EXPECT_EQ(WinSizeX, 1024);
    EXPECT_EQ(WinSizeY, 768);
    EXPECT_EQ(ScreenCentreX, 512);
    EXPECT_EQ(ScreenCentreY, 384);
    EXPECT_EQ(ScreenFocal, 1024);
    // 1024 / 800 is 1.28, so the scale is measured against a width of 800.
    EXPECT_FLOAT_EQ(UiScaleX, 1.28f);
    EXPECT_EQ(d3dpp.BackBufferWidth, 1024u);
    EXPECT_EQ(d3dpp.BackBufferHeight, 768u);
}

TEST_F(WndProcTest, ResizeLaysOutTheStartScreens) {
    ASSERT_TRUE(CreateD3D());
    ASSERT_TRUE(SetDisplayMode(MainWindow, 800, 600, 32));
    // Made before the resize, so that WM_SIZE has to move screens that already exist.
    CreateStartScreens();
    ASSERT_NE(lpOpeningScreen, nullptr);
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
    // The new centre is (512, 384); the opening's origin lies 300 to the left of it and 237 above.
    EXPECT_EQ(lpOpeningScreen->originX, 212);
    EXPECT_EQ(lpOpeningScreen->originY, 147);
    EXPECT_EQ(lpCharSelectScreen->centreX, 512);
}

// Adds a 64 x 48 device to the fixture, the size a saved picture must have until a test resizes
// it. The base TearDown releases the device.
class ScreenshotKeyTest : public WndProcTest {
  protected:
    void SetUp() override {
        WndProcTest::SetUp();
        ASSERT_TRUE(CreateD3D());
        ASSERT_TRUE(SetDisplayMode(MainWindow, 64, 48, 32));
    }
    // The extension includes its dot. The folder may not exist before the first picture, and
    // iterating a missing folder would throw, hence the early 0.
    int Shots(const char* extension) {
        int n = 0;
        const std::filesystem::path folder = std::filesystem::path(gameDir.dir().path()) / "Capture";
        if (!std::filesystem::exists(folder)) return 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            n += e.path().extension() == extension;
        return n;
    }
    void DrawFrame() {
        ClearAndBeginScene();
        EndSceneAndPresent();
    }
    // The whole key chord is queued before any of it is handled, unlike Input, which drains the
    // queue after each message. No logic step comes between press and release.
    void QuickPress(WPARAM key) {
        shell_test::QueueQuickCtrlKey(key);
        Pump();
    }
};

TEST_F(ScreenshotKeyTest, AQuickCtrlEndOrCtrlHomeSavesItsPicture) {
    DrawFrame();
    const struct {
        WPARAM key;
        const char* extension;
    } cases[] = {{VK_END, ".png"}, {VK_HOME, ".jpg"}};
    // The folder is not emptied between the cases; counting by extension keeps the first picture
    // out of the second count.
    for (const auto& c : cases) {
        QuickPress(c.key);
        EXPECT_EQ(Shots(c.extension), 1) << c.extension;
    }
}

TEST_F(ScreenshotKeyTest, TheKeysWithoutCtrlOrRepeatedTakeNoPicture) {
    DrawFrame();
    Input(WM_KEYDOWN, VK_END);
    Input(WM_KEYUP, VK_END);
    Input(WM_KEYDOWN, VK_CONTROL);
    Input(WM_KEYUP, VK_CONTROL);
    // No step has run since Ctrl was tapped, so its release may still be held back in
    // KeyDownTable. Home must count as pressed without Ctrl all the same.
    Input(WM_KEYDOWN, VK_HOME); // Ctrl already released when Home goes down
    Input(WM_KEYUP, VK_HOME);
    EXPECT_EQ(Shots(".png") + Shots(".jpg"), 0);
    Input(WM_KEYDOWN, VK_CONTROL);
    Input(WM_KEYDOWN, VK_END);
    // Bit 30 of 0x414F0001 says End was already down, so it must not add a second picture to the
    // one just taken.
    Input(WM_KEYDOWN, VK_END, 0x414F0001); // auto-repeat
    Input(WM_KEYUP, VK_END);
    Input(WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(Shots(".png"), 1);
}

// The back buffer is saved whenever the keys ask, a frame drawn into it or not: right after the
// start and right after a resize (then at the new size).
TEST_F(ScreenshotKeyTest, APictureIsSavedAlsoBeforeAFrameIsDrawnAfterStartOrResize) {
    // The width and height of the one picture saved, from its PNG header.
    const auto savedSize = [&] {
        const std::filesystem::path folder = std::filesystem::path(gameDir.dir().path()) / "Capture";
        std::pair<int, int> size{0, 0};
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string png = gameDir.dir().read("Capture/" + e.path().filename().string());
            // A PNG starts with an 8-byte signature, then the header chunk's length and type, 4
            // bytes each, then width at byte 16 and height at byte 20, so 24 bytes are needed. A
            // shorter file is skipped, and the size stays 0 x 0 and fails the comparison.
            if (png.size() < 24) continue;
            const auto word = [&](size_t at) {
                // PNG numbers have their high byte first. The casts to uint8_t keep bytes of 0x80
                // and above from being sign-extended where char is signed.
                return (uint8_t(png[at]) << 24) | (uint8_t(png[at + 1]) << 16) | (uint8_t(png[at + 2]) << 8) |
                       uint8_t(png[at + 3]);
            };
            size = {int(word(16)), int(word(20))};
        }
        return size;
    };
    QuickPress(VK_END);
    EXPECT_EQ(Shots(".png"), 1);
    EXPECT_EQ(savedSize(), std::make_pair(64, 48));
    // Removes the first picture, so that the count and the size below belong to the second one
    // alone.
    std::filesystem::remove_all(std::filesystem::path(gameDir.dir().path()) / "Capture");
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(80, 60)); // a new back buffer, nothing drawn in it
    QuickPress(VK_END);
    EXPECT_EQ(Shots(".png"), 1);
    EXPECT_EQ(savedSize(), std::make_pair(80, 60));
}

TEST_F(WndProcTest, ResizeIgnoresMinimisingFullScreenAndUnadjustedMaximising) {
    // Each of the three messages up to the size check has its own reason to be ignored: minimised,
    // maximised without the adjustment, and full screen. The size has to stay at 800 x 600 through
    // all of them.
    Send(WM_SIZE, 1 /* SIZE_MINIMIZED */, MAKELPARAM(0, 0));
    Send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1600, 900));
    SettingsWindow::Options[SET_WINDOWED].applied = 0;
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
    EXPECT_EQ(WinSizeX, 800);
    EXPECT_EQ(WinSizeY, 600);
    SettingsWindow::Options[SET_WINDOWED].applied = 1;
    SettingsWindow::Options[SET_AUTO_ADJUST].applied = 1;
    // The same message as the ignored maximise above, now with the adjustment on, so the setting
    // alone makes the difference.
    Send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1600, 900));
    EXPECT_EQ(WinSizeX, 1600);
}

TEST_F(WndProcTest, EveryFourthClockTickIsAGameMinute) {
    // Nine ticks give three minutes, not two, because the count is tested before it goes up: a
    // minute passes at 0, 4 and 8.
    for (int i = 0; i < 9; ++i)
        Send(WM_TIMER, 0);
    EXPECT_EQ(GameClockTicks, 9);
    EXPECT_EQ(GameMinutes, 3);
    // One minute short of 25 hours. The tick at count 4 makes it 1500 minutes, and the hour wraps
    // at 24 to give 1:00.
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
        // Cleared for each code, so that every one has to end the game by itself.
        QuitRequested = 0;
        Send(code, 0);
        EXPECT_EQ(QuitRequested, 1) << code;
    }
}

TEST_F(WndProcTest, ALeftClickInTheFieldAfterADisconnectNoticeQuits) {
    struct Case {
        const char* what;
        int mode, kind;
        DWORD noticeTime;
        int quits;
    } cases[] = {
        {"the server's notice (kind 0)", 2, 0, 5000, 1},
        {"a lost link (kind 4)", 2, DISCONNECT_NOTICE_LOST, 5000, 1},
        {"no notice", 2, 0, 0, 0},
        {"a notice on the start screens", 1, 0, 5000, 0},
    };
    // The first and third cases differ only in the time: kind 0 is a notice too, so it is a
    // DisconnectTime other than 0 that says one has arrived. The last case shows that the click
    // quits only in the field.
    for (const Case& c : cases) {
        GameMode = c.mode;
        DisconnectReason = c.kind;
        DisconnectTime = c.noticeTime;
        QuitRequested = 0;
        Input(WM_MOUSEMOVE, 0, MAKELPARAM(400, 300));
        Input(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
        Input(WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
        EXPECT_EQ(QuitRequested, c.quits) << c.what;
    }
    GameMode = 0; // no game was started: nothing to close
}

TEST_F(WndProcTest, TheLinkWindowMessagesReachOnlyWindowsOfThisProcess) {
    // The connect, close and notice messages act on what they carry; the queue takes messages only
    // for windows this process made, so no other program can send them.
    const HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7F00DEAD));
    for (UINT code : {WM_USER + 12u, WM_USER + 13u, 0x2B11u, 0x2B1Bu, 0x2B1Cu, 0x2B7Fu})
        EXPECT_FALSE(PostMessageA(foreign, code, 1, 0)) << code;
    // Anything that had got into the queue would be handled here and show in the three values
    // below.
    Pump();
    EXPECT_EQ(DisconnectTime, 0u);
    EXPECT_EQ(DisconnectReason, 0);
    EXPECT_EQ(QuitRequested, 0);
}

TEST_F(WndProcTest, MouseMovesKeepDeltasAndTravel) {
    // Starting from (0, 0), the first move adds 30 + 40 to the travel and the second 10 + 10. The
    // deltas are the previous position minus the new one: 30 - 20 is 10 and 40 - 50 is -10.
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

TEST_F(WndProcTest, TheHubsMouseHearsItsButtonsAlsoWhileThePlayersMouseIsBlocked) {
    testing_support::ScopedValue<GameCore*> hubPointer{lpGameCore};
    testing_support::ScopedValue<int> mouseMade{bMouseCreated};
    GameCore hub;
    hub.ready = 1;
    lpGameCore = &hub;
    auto own = std::make_unique<smUNIT>();
    testing_support::ScopedValue<smUNIT*> player{PlayerUnit, own.get()};
    own->collectAction = 1; // collecting: the game view ignores the mouse
    struct Case {
        UINT message;
        int kind; // what the hub's mouse holds afterwards
    } cases[] = {{WM_LBUTTONDOWN, 1}, {WM_LBUTTONUP, 2}, {WM_RBUTTONDOWN, 3}, {WM_RBUTTONUP, 4}};
    // While the player is collecting, the hub's mouse still takes in all four messages, but the
    // held flags, which belong to the game view, stay 0.
    for (const Case& c : cases) {
        Send(c.message, 0, MAKELPARAM(20, 50));
        EXPECT_EQ(hub.mouse->kind, c.kind) << c.message;
        EXPECT_EQ(LeftButtonHeld, 0) << c.message;
        EXPECT_EQ(RightButtonHeld, 0) << c.message;
    }
    own->collectAction = 0;
    // With the block gone, one press reaches both the held flag and the hub's mouse.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 50));
    EXPECT_EQ(LeftButtonHeld, 1);
    EXPECT_EQ(hub.mouse->kind, 1);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(20, 50));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 50));
    EXPECT_EQ(hub.mouse->kind, 3);
    Send(WM_RBUTTONUP, 0, MAKELPARAM(20, 50));
    EXPECT_EQ(hub.mouse->kind, 3) << "the right button's release is heard only while blocked";
}

TEST_F(WndProcTest, WindowMessagesWithFixedResults) {
    EXPECT_EQ(Send(WM_KILLFOCUS, 0), 1);
    EXPECT_EQ(Send(WM_NCACTIVATE, 0), 0);
    EXPECT_EQ(Send(WM_CHAR, '\r'), 1);
    EXPECT_EQ(Send(WM_CHAR, 'a'), 0);
    // DefWindowProc would answer WM_CLOSE by destroying the window; here it has to raise the quit
    // flag instead.
    EXPECT_EQ(Send(WM_CLOSE, 0), 0);
    EXPECT_EQ(QuitRequested, 1);
}

TEST_F(WndProcTest, SpaceRepeatsTheCheerUntilItsGameClockDeadline) {
    // The deadline is a game-clock time: the tick count standing far past it changes nothing.
    testing_support::ScopedManualClock ticks(4000000000ull);
    testing_support::ScopedValue<DWORD> clock{GameClock, 10000};
    testing_support::ScopedValue<DWORD> deadline{CheerMotionDeadline};
    auto def = std::make_unique<smMODELDEF>();
    // Entry 0 is left blank; the cheer has to be found among the three motions by its state code.
    def->motionCount = 3;
    def->motions[1].stateCode = MOTION_STATE_STAND;
    def->motions[2].stateCode = MOTION_STATE_CHEER;
    auto own = std::make_unique<smUNIT>();
    // A plain pointer: the definition is declared before the unit and so outlives it.
    own->primaryDef = def.get();
    testing_support::ScopedValue<smUNIT*> player{PlayerUnit, own.get()};
    testing_support::ScopedValue<smUNITINFO*> info{PlayerInfo, &own->smCharInfo};
    struct Case {
        DWORD deadline;
        bool cheers;
    };
    // The clock stands at 10000 and the deadline must lie beyond it: 10001 still cheers, 10000
    // does not.
    const Case cases[] = {{10001, true}, {10000, false}, {0, false}, {60000, true}};
    for (const Case& c : cases) {
        // Puts the unit back to standing with full stamina, since a cheer in the round before
        // changed both.
        own->SetMotionIndex(1, 0);
        own->smCharInfo.stamina = own->smCharInfo.staminaMax = 100;
        // The handler is called directly and no release follows, so the key's byte is cleared by
        // hand; otherwise Space would still be down in the next round.
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        CheerMotionDeadline = c.deadline;
        GameKeyDown(MainWindow, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(own->motion->stateCode, c.cheers ? MOTION_STATE_CHEER : MOTION_STATE_STAND) << c.deadline;
        // A repeated cheer costs 3 stamina, 100 to 97; a refused one costs nothing.
        EXPECT_EQ(own->smCharInfo.stamina, c.cheers ? 97 : 100) << c.deadline;
    }
}

TEST_F(WndProcTest, TheMKeyOpensTheGuideMapUnlessAnExchangeIsInTheWay) {
    testing_support::ScopedValue<decltype(GameMode)> mode{GameMode, 2};
    testing_support::ScopedValue<int> guideMap{GuideMapState, 0};
    testing_support::ScopedBytes<sGUIDE_MAP> guideMapRecord{GuideMap};
    testing_support::ScopedBytes<sMAIN_BAR_STATE> bar{MainBarState};
    testing_support::ScopedValue<int32_t> tradeOpen{TradeWindow::isOpen, 0};
    testing_support::ScopedValue<int32_t> shopOpen{ShopWindow::isOpen, 0};
    // Zeroed so that nothing left over on the main bar can affect whether the map opens.
    std::memset(&MainBarState, 0, sizeof MainBarState);
    struct Case {
        const char* what;
        int32_t* open;
        bool opens;
    } cases[] = {
        {"nothing open", nullptr, true},
        {"only the NPC shop", &ShopWindow::isOpen, true},
        {"the trade", &TradeWindow::isOpen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuideMapState = 0;
        // Each case opens at most the one window it points to and closes it at the end of the
        // round, so the next case starts with none open.
        if (c.open) *c.open = 1;
        Send(WM_KEYDOWN, 'M');
        Send(WM_KEYUP, 'M');
        EXPECT_EQ(GuideMapState > 0, c.opens);
        if (c.open) *c.open = 0;
    }
}

TEST_F(WndProcTest, ADoubleClickOnASummonsIconSwitchesItsModeAndAgainBack) {
    testing_support::ScopedValue<decltype(GameMode)> mode{GameMode, 2};
    testing_support::ScopedBytes<decltype(RunningSkillList)> running{RunningSkillList};
    testing_support::ScopedBytes<decltype(BuffBar)> buffBar{BuffBar};
    testing_support::ScopedValue<int32_t> buffCount{BuffBarCount, 0};
    testing_support::ScopedValue<int32_t> buffHover{BuffBarHover, -1};
    testing_support::ScopedBytes<decltype(SummonAttackMode)> modes{SummonAttackMode};
    testing_support::ScopedValue<int> frameX{FrameMouseX}, frameY{FrameMouseY};
    std::memset(RunningSkillList, 0, sizeof RunningSkillList);
    std::memset(SummonAttackMode, 0, sizeof SummonAttackMode);
    struct Case {
        const char* what;
        uint32_t code;
        int entry; // its switch state, -1 for none
    } cases[] = {
        {"a summon of the list", SummonCodes[3], 3},
        {"a running skill that does not switch", 0x09010001, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(RunningSkillList, 0, sizeof RunningSkillList);
        RunningSkillList[0].nInUse = 1;
        RunningSkillList[0].dwCode = c.code;
        RunningSkillList[0].hBuffIcon = 101;
        // The pointer goes over the first icon, and the frame's bar step finds it under it.
        Input(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
        // No frame runs in this test, so the frame's mouse position is copied by hand for
        // UpdateBuffBar to read.
        FrameMouseX = MousePosX;
        FrameMouseY = MousePosY;
        UpdateBuffBar();
        // Without the icon under the pointer the double clicks would hit nothing, and the second
        // case would pass for the wrong reason.
        ASSERT_EQ(BuffBarHover, 0);
        // The first double click switches the mode to 1, the second back to 0.
        for (int expected : {1, 0}) {
            // Windows reports a double click as press, release, double click, release. The plain
            // press at its start must not switch the mode as well, or the two switches would
            // cancel out.
            Input(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
            Input(WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
            Input(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20));
            Input(WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
            // All kinds are checked, so a switch of the wrong summon shows too. An entry of -1
            // matches no index, so there every mode must be 0.
            for (int i = 0; i < SUMMON_KINDS; ++i)
                EXPECT_EQ(SummonAttackMode[i], i == c.entry ? expected : 0) << i;
        }
    }
}

} // namespace
