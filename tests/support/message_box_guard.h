// Keeps the message boxes' state for the life of the object and puts it back after: the rows, the
// amount and confirm boxes, their shared state and the gate an open box sets, which holds every
// other window's clicks back. The boxes start closed, so a gate some earlier code left set cannot
// swallow the clicks of the test. Any test that clicks through the interface's button passes
// declares one.
#pragma once

#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "support/kept_globals.h"

namespace testing_support {

class MessageBoxGuard : private KeptGlobals {
  public:
    MessageBoxGuard() {
        Keep(MessageRows), Keep(AmountBoxes), Keep(ConfirmBoxes), Keep(MessageBoxState);
        Keep(MessageBoxWindow::boxOpen);
        ResetMessageBoxTables();
    }
};

} // namespace testing_support
