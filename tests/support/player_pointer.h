// The mouse as a player works it. Each move, press and release goes to the window procedure as the
// message arrives, and between two messages the frame loop runs the step of the part under test with
// the pointer where the last message left it: a click is a move and a step at the point, a press
// and a step, a release and a step. The input globals the messages change are put back when the
// object goes.
#pragma once

#include "support/kept_globals.h"

#include <functional>

namespace testing_support {

class PlayerPointer : public KeptGlobals {
  public:
    // step: one logic step of what the test drives (an interface window's update with the button
    // dispatch before it, the widget hub's update, a start screen's Main); none runs nothing.
    explicit PlayerPointer(std::function<void()> step = {});
    void SetStep(std::function<void()> step) { step_ = std::move(step); }

    // A move to (x, y), with whatever buttons are held, then a step. With thenStep false the next
    // message comes before the frame loop steps (quick hands, or a frame that ran no step).
    void MoveTo(int x, int y, bool thenStep = true);
    void Press(bool thenStep = true);
    void Release(bool thenStep = true);
    // The second press of a double click: the window procedure gets WM_LBUTTONDBLCLK in its place.
    void DoubleClickPress(bool thenStep = true);
    void RightPress();
    void RightRelease();
    // Move, press and release at one point, each followed by a step.
    void Click(int x, int y);
    void RightClick(int x, int y);
    // A click, then the second press (as a double click) and its release at the same point.
    void DoubleClick(int x, int y);
    // A press where the pointer is, moves to (x, y) with the button held, a release there.
    void DragTo(int x, int y);
    // Frames that bring no message.
    void Step(int count = 1);

  private:
    void Send(unsigned message);
    std::function<void()> step_;
    int x_ = 0, y_ = 0;
    bool left_ = false, right_ = false;
};

} // namespace testing_support
