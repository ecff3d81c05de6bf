/*
 * Checks how mouse and keyboard input is recorded and then handed to the widgets. The first tests
 * call the mouse and keyboard objects directly, with the hub missing or not yet initialised. The
 * later ones inject window messages, pump the queue until it is empty, and then read the hub's
 * mouse and keyboard and what two probe widgets saw. The probes write to a shared log, which shows
 * who was offered an event and in what order. The hub pointer, the key table and the camera goals
 * are process globals, so the fixtures save what they change.
 */
#include "widget_fixture.h"

#include "app/shell_fixture.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "engine/camera_state.h"
#include "widgets/grand_fury.h"
#include "widgets/relic.h"
#include "widgets/window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using widget_test::Probe;

// A hub that is made but not yet ready.
class UnreadyHub : public ::testing::Test {
  protected:
    // Declared before the hub and so destroyed after it, since members go in reverse order.
    widget_test::HubGuard guard;
    GameCore hub;
    // Init is not called here, which is what keeps this hub unready.
    void SetUp() override { lpGameCore = &hub; }
};

TEST(CMouseTest, ButtonMessagesBecomeKinds) {
    // Double clicks and the middle button have no kind of their own and give -1.
    const struct {
        UINT message;
        int kind;
    } cases[] = {{WM_LBUTTONDOWN, 1}, {WM_LBUTTONUP, 2},      {WM_RBUTTONDOWN, 3},
                 {WM_RBUTTONUP, 4},   {WM_LBUTTONDBLCLK, -1}, {WM_MBUTTONDOWN, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(CMouse::TranslateButton(c.message), c.kind) << c.message;
}

TEST_F(UnreadyHub, ButtonsAndWheelWaitForTheHub) {
    CMouse& mouse = *hub.mouse;
    // Starting values that a handled event would change: a left press would set kind 1 and use up
    // the pending release, and a delta of -120 would set one step back.
    mouse.kind = 2;
    mouse.capturedByUI = 1;
    mouse.releasePending = 1;
    EXPECT_EQ(mouse.OnButton(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(mouse.OnWheel(-120), 0);
    EXPECT_EQ(mouse.kind, 2);
    EXPECT_EQ(mouse.wheelSteps, 0);
    EXPECT_EQ(mouse.capturedByUI, 1);
    EXPECT_EQ(mouse.releasePending, 1);
    // Moves do not wait.
    mouse.OnMove(12, 34);
    EXPECT_EQ(mouse.x, 12);
    EXPECT_EQ(mouse.y, 34);
    EXPECT_EQ(bMouseCreated, 1);
}

TEST(CMouseTest, PointerHoldMovesBetweenFreeHeldAndHeldUntilTheNextButton) {
    CMouse mouse;
    // One mouse goes through all the rows, so each starts where the last one ended. CaptureForUI
    // cancels a pending release, while SetCapturedByUI with 2 or 0 leaves it standing. The lambdas
    // capture nothing, which lets them be stored as plain function pointers.
    const struct {
        const char* step;
        void (*act)(CMouse&);
        int captured, pending;
    } steps[] = {
        {"capture", [](CMouse& m) { m.CaptureForUI(); }, 1, 0},
        {"release at the next button", [](CMouse& m) { m.ReleaseOnNextButton(); }, 1, 1},
        {"captured again cancels the release", [](CMouse& m) { m.CaptureForUI(); }, 1, 0},
        {"release pending again", [](CMouse& m) { m.ReleaseOnNextButton(); }, 1, 1},
        {"a flag of 2 holds but keeps the release", [](CMouse& m) { m.SetCapturedByUI(2); }, 2, 1},
        {"freed at once, the release stays", [](CMouse& m) { m.SetCapturedByUI(0); }, 0, 1},
        {"a release while free", [](CMouse& m) { m.ReleaseOnNextButton(); }, 0, 1},
    };
    for (const auto& s : steps) {
        s.act(mouse);
        EXPECT_EQ(mouse.capturedByUI, s.captured) << s.step;
        EXPECT_EQ(mouse.releasePending, s.pending) << s.step;
    }
}

TEST(CKeyboardTest, KeepsTheKeyTableAndClearsTheShellsEntryOnKeyUp) {
    widget_test::HubGuard guard;
    // The keyboard has to work with no hub at all.
    lpGameCore = nullptr;
    BYTE savedKeys[256];
    std::memcpy(savedKeys, KeyDownTable, sizeof savedKeys);
    CKeyboard keyboard;

    // Set by hand, so that the 0 after the key-up proves the keyboard cleared the shell's entry
    // too.
    KeyDownTable['A'] = 1;
    keyboard.OnKey('A', 1);
    EXPECT_EQ(keyboard.kind, 1);
    EXPECT_EQ(keyboard.keyCode, 'A');
    EXPECT_EQ(keyboard.IsKeyDown('A'), 1);
    EXPECT_EQ(KeyDownTable['A'], 1);
    keyboard.OnKey('A', 0);
    EXPECT_EQ(keyboard.kind, 2);
    EXPECT_EQ(keyboard.IsKeyDown('A'), 0);
    EXPECT_EQ(KeyDownTable['A'], 0);

    // Codes past the table set the kind and go no further.
    EXPECT_EQ(keyboard.OnKey(300, 0), 0);
    EXPECT_EQ(keyboard.kind, 2);
    EXPECT_EQ(keyboard.keyCode, 'A');
    EXPECT_EQ(keyboard.OnKey(300, 1), 0);
    EXPECT_EQ(keyboard.kind, 1);
    EXPECT_EQ(keyboard.IsKeyDown(300), 0);

    keyboard.OnChar(0x1E3);
    EXPECT_EQ(keyboard.kind, 3);
    // The code is cut to its low byte, 0x1E3 to 0xE3. The cast is needed because a signed char
    // would compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(keyboard.character), 0xE3);
    // The checks above are all EXPECT, which do not return early, so this line is reached even
    // when one fails.
    std::memcpy(KeyDownTable, savedKeys, sizeof savedKeys);
}

// The window procedure feeding a ready hub whose relic window holds a test window with two probes.
class InputThroughWndProcTest : public shell_test::ShellFixture {
  protected:
    widget_test::HubGuard hubGuard;
    widget_test::RegistryGuard registry;
    // Owned by the fixture: made in SetUp, deleted in TearDown.
    GameCore* hub = nullptr;
    std::vector<std::string> log;
    std::shared_ptr<UI::Window> window;
    std::shared_ptr<Probe> back, front;
    HWND savedChat = nullptr;
    BYTE savedKeys[256];
    // The wheel also turns the camera.
    int savedPitchGoal = 0, savedAutoFollow = 0;

    void SetUp() override {
        // The shell is set up first and torn down last, because Input sends its messages to the
        // shell's main window.
        ShellFixture::SetUp();
        savedChat = ActiveChatEdit;
        ActiveChatEdit = nullptr;
        std::memcpy(savedKeys, KeyDownTable, sizeof savedKeys);
        savedPitchGoal = CameraPitchGoal;
        savedAutoFollow = CameraAutoFollow;
        hub = new GameCore();
        lpGameCore = hub;
        // Makes the hub ready; without it the buttons and the wheel would be ignored.
        hub->Init();
        window = std::make_shared<UI::Window>(20, 20, 100, 80);
        // On the screen the back probe covers 20 to 119 across and the front one 30 to 69, so the
        // point 40, 40 used below lies on both.
        back = std::make_shared<Probe>(&log, "back", 0, 0, 100, 80);
        front = std::make_shared<Probe>(&log, "front", 10, 10, 40, 40);
        // The order matters: buttons are offered to the last child first.
        window->AddElement(back);
        window->AddElement(front);
        hub->relic->window->window = window;
    }
    void TearDown() override {
        delete hub;
        ActiveChatEdit = savedChat;
        std::memcpy(KeyDownTable, savedKeys, sizeof savedKeys);
        CameraPitchGoal = savedPitchGoal;
        CameraAutoFollow = savedAutoFollow;
        ShellFixture::TearDown();
    }
    void Input(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        plat::InjectInput(MainWindow, message, wParam, lParam);
        MSG m;
        // Runs until the queue is empty, so the effects of a message can be checked as soon as
        // Input returns.
        while (PumpOneMessage(&m)) {
        }
    }
    void MoveTo(int x, int y) { Input(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
};

TEST_F(InputThroughWndProcTest, ButtonsReachTheWindowFromItsLastChildWithThePointerWhereItMoved) {
    MoveTo(40, 40);
    EXPECT_EQ(hub->mouse->x, 40);
    EXPECT_EQ(hub->mouse->y, 40);
    // Drops whatever the move logged, leaving the button's entries alone.
    log.clear();
    front->takeButtons = 1;
    Input(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    EXPECT_EQ(log, (std::vector<std::string>{"front:button"}));
    EXPECT_EQ(front->seenKind, 1);
    EXPECT_EQ(hub->mouse->kind, 1);
    // A child is handed its parent's position and size, not its own, with no cut.
    EXPECT_EQ(front->button, (Probe::Call{20, 20, 100, 80, 0, 0}));

    log.clear();
    // The front probe now declines, so the release goes on to the one behind it.
    front->takeButtons = 0;
    Input(WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    EXPECT_EQ(log, (std::vector<std::string>{"front:button", "back:button"}));
    EXPECT_EQ(back->seenKind, 2);

    // Moving keeps the kind of the last button.
    MoveTo(41, 41);
    EXPECT_EQ(hub->mouse->kind, 2);
}

TEST_F(InputThroughWndProcTest, AHoldEndsAtTheNextButtonBeforeTheWindowsSeeIt) {
    hub->mouse->CaptureForUI();
    // The window closes on the button-up.
    front->takeButtons = 1;
    Input(WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    // Asked for after the button-up, which therefore does not use it up; the press below is the
    // next button.
    hub->mouse->ReleaseOnNextButton();
    EXPECT_EQ(hub->mouse->capturedByUI, 1) << "held until the next button";
    Input(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    EXPECT_EQ(front->seenCaptured, 0) << "cleared before the button is offered";
    EXPECT_EQ(hub->mouse->capturedByUI, 0);
    EXPECT_EQ(hub->mouse->releasePending, 0);
}

TEST_F(InputThroughWndProcTest, WheelStepsAndKindsFollowTheDelta) {
    MoveTo(40, 40);
    const struct {
        short delta;
        int kind, steps;
    } cases[] = {{-120, 7, -1}, {120, 8, 1}, {60, 8, 0}, {0, 8, 0}, {-240, 7, -2}, {-60, 7, 0}};
    for (const auto& c : cases) {
        // The delta travels as a 16-bit value in the high word, so it is cast to WORD before
        // packing.
        Input(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), MAKELPARAM(40, 40));
        EXPECT_EQ(hub->mouse->kind, c.kind) << c.delta;
        EXPECT_EQ(hub->mouse->wheelSteps, c.steps) << c.delta;
    }
}

TEST_F(InputThroughWndProcTest, KeysAndCharactersComeFromTheKeyboardMessages) {
    // The relic window is never asked for keys: the test window moves to the boss-event window.
    hub->relic->window->window.reset();
    hub->grandFury->window->mainWindow = window;
    // Makes the front probe take characters, so the offer should end there; keys still reach both
    // probes.
    front->takeChars = 1;
    Input(WM_KEYDOWN, 'Q');
    EXPECT_EQ(front->seenKey, 'Q');
    EXPECT_EQ(back->seenKeyKind, 1) << "every child sees a key";
    EXPECT_EQ(hub->keyboard->IsKeyDown('Q'), 1);
    Input(WM_KEYUP, 'Q');
    EXPECT_EQ(back->seenKeyKind, 2);
    EXPECT_EQ(hub->keyboard->IsKeyDown('Q'), 0);

    log.clear();
    Input(WM_CHAR, 'z');
    EXPECT_EQ(front->seenCharacter, 'z');
    EXPECT_EQ(log, (std::vector<std::string>{"front:char"})) << "the first taker ends the offer";
}

} // namespace
