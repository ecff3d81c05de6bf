// Keeps the siege window's state for the life of the object and puts it back after: the castle's
// siege status and its copy, the castle menu, the settings, the treasury, the scores, the HUD, the
// movie window with the movie rectangle's state and the frame cap, the owner-buff timer, the castle-item
// answer, the siege counters and data block, the notice board, and the help boxes the siege result opens. Any
// test whose code reaches the castle messages or the siege window declares one.
#pragma once

#include "clan/castle/siege_window.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "support/kept_globals.h"
#include "base/shell_state.h"
#include "support/notice_board_guard.h"
#include "world/video_rect.h"

namespace testing_support {

class SiegeWindowGuard : private KeptGlobals {
    NoticeBoardGuard board_;

  public:
    SiegeWindowGuard() {
        Keep(SiegeWindow::castle), Keep(SiegeWindow::previous), Keep(SiegeWindow::place);
        Keep(SiegeWindow::deadline), Keep(SiegeWindow::value), Keep(SiegeWindow::counters);
        Keep(SiegeWindow::crystalsUsed), Keep(SiegeDataBlock);
        Keep(SiegeWindow::menu), Keep(CastleSettings), Keep(SiegeWindow::treasury);
        Keep(SiegeWindow::scores), Keep(SiegeWindow::hud), Keep(SiegeWindow::movie);
        Keep(SiegeWindow::ownerBuffTimer), Keep(castleItemUsed), Keep(VideoState), Keep(FrameCapMs);
        // The siege result opens a help box.
        Keep(HelpBoxState), Keep(HelpBoxWindow::slots);
    }
};

} // namespace testing_support
