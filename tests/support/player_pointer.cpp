/*
 * Drives the window procedure with mouse messages and runs the test's step between them. Each
 * action first updates the tracked point or button flag, then sends its message, then steps if
 * asked; clicks and drags are chains of these actions.
 */
#include "support/player_pointer.h"

#include "app/mouse_actions.h"
#include "app/wnd_proc.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "clan/clan_input.h"
#include "interface/interface_states.h"
#include "screens/screen_input.h"

namespace testing_support {

PlayerPointer::PlayerPointer(std::function<void()> step) : step_(std::move(step)) {
    // Kept before any message is sent. A global that the messages change but that is absent here
    // would carry over into the next test.
    Keep(RawMouseX), Keep(RawMouseY);
    Keep(MousePosX), Keep(MousePosY);
    Keep(MouseViewX), Keep(MouseViewY);
    Keep(PrevMouseX), Keep(PrevMouseY);
    Keep(MouseDeltaX), Keep(MouseDeltaY);
    Keep(MouseTravel);
    Keep(LastMouseMoveClock);
    Keep(FrameMouseX), Keep(FrameMouseY);
    Keep(LeftButtonHeld), Keep(RightButtonHeld), Keep(MiddleButtonHeld);
    Keep(leftClickPending), Keep(leftDoubleClick), Keep(CharSelectDoubleClick);
    Keep(GuideMapLeftHeld), Keep(GuideMapRightHeld), Keep(GuideMapMiddleHeld);
    Keep(GuideMapMouseOutside);
    Keep(PendingButtonUp);
    Keep(QuitRequested);
    Keep(ClickCounter);
    Keep(clanMouseDown), Keep(guideInput), Keep(guideInput2), Keep(upHeld), Keep(downHeld), Keep(guideDrag);
    // Starts from the current pointer, so a press before the first move lands where the pointer
    // already is.
    x_ = MousePosX;
    y_ = MousePosY;
}

void PlayerPointer::Send(unsigned message) {
    // Built from flags the caller has already updated: a left press carries MK_LBUTTON, its
    // release does not, and moves during a drag do.
    WPARAM held = (left_ ? MK_LBUTTON : 0) | (right_ ? MK_RBUTTON : 0);
    WndProc(MainWindow, message, held, MAKELPARAM(x_, y_));
}

void PlayerPointer::Step(int count) {
    for (int i = 0; i < count; ++i) {
        // The frame keeps the pointer it starts with for its drawing.
        FrameMouseX = MousePosX;
        FrameMouseY = MousePosY;
        // Calling an empty std::function would throw.
        if (step_) step_();
    }
}

void PlayerPointer::MoveTo(int x, int y, bool thenStep) {
    x_ = x;
    y_ = y;
    Send(WM_MOUSEMOVE);
    if (thenStep) Step();
}

void PlayerPointer::Press(bool thenStep) {
    left_ = true;
    Send(WM_LBUTTONDOWN);
    if (thenStep) Step();
}

void PlayerPointer::Release(bool thenStep) {
    left_ = false;
    Send(WM_LBUTTONUP);
    if (thenStep) Step();
}

void PlayerPointer::DoubleClickPress(bool thenStep) {
    left_ = true;
    Send(WM_LBUTTONDBLCLK);
    if (thenStep) Step();
}

void PlayerPointer::RightPress() {
    right_ = true;
    Send(WM_RBUTTONDOWN);
    Step();
}

void PlayerPointer::RightRelease() {
    right_ = false;
    Send(WM_RBUTTONUP);
    Step();
}

void PlayerPointer::Click(int x, int y) {
    MoveTo(x, y);
    Press();
    Release();
}

void PlayerPointer::RightClick(int x, int y) {
    MoveTo(x, y);
    RightPress();
    RightRelease();
}

void PlayerPointer::DoubleClick(int x, int y) {
    Click(x, y);
    DoubleClickPress();
    Release();
}

void PlayerPointer::DragTo(int x, int y) {
    // Presses at the current point, so the caller must move to the start of the drag first.
    Press();
    MoveTo(x, y);
    Release();
}

} // namespace testing_support
