// Every clan test starts from an idle module without the clan service; the module's process-wide
// state is put back after it.
#pragma once

#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/char_clan_checks.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan/clan_interface.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "clan/clan_windows.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "support/clan_module_guard.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace clan_test {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// An idle module without the clan service: no dialog, the record and the checks empty, the input
// flags down, the windows that act on their own ready.
inline void ResetClanModule() {
    C_menuN = C_menuN2 = menuOpen = menuSubKind = 0;
    mainBoxCapture = sideBoxCapture = boxShown = 0;
    boxX = CLAN_BOX_X;
    boxY = CLAN_BOX_Y;
    clanServiceEnabled = clanHostMissing = 0;
    hitCount = 0;
    guideShown = noticePending = 0;
    noticeIndex = -1;
    voiceClanReport = 0;
    cldata = sCLAN_DATA{};
    std::memset(charCheckQueue, 0, sizeof charCheckQueue);
    std::memset(charClanCache, 0, sizeof charClanCache);
    charCheckCount = charCheckDone = cacheCopyPending = 0;
    guideInput = guideInput2 = upHeld = downHeld = clanMouseDown = guideDrag = wheelDelta = 0;
    clanNameConfirm = leftClickPending = leftDoubleClick = 0;
    chatListState = chatListStep = chatListOpen = chatListFetched = partyTabRequest = 0;
    ClanListScroll = ChatListScroll = GuideScroll = ClanScrollBar{};
    ClanGuideWindow.mode = -1;
    ClanGuideWindow.visible = 0;
    ClanGuideWindow.autoGuide = 1;
    ClanLevelHint.state = -1;
    webResult = -1;
    ClanMainMenu.ready = ClanMembershipWindow.ready = ClanReportWindow.ready = 1;
    ClanMainMenu.markChanged = ClanMembershipWindow.markChanged = 0;
}

class ClanModuleFixture : public ::testing::Test {
  protected:
    ClanModuleFixture() {
        ResetClanModule();
        PlayerInfo = nullptr;
    }

    // Declared first: put back after the test's own guards.
    testing_support::ClanModuleGuard clan_;
    ScopedBytes<char[START_LIST_NAME_SIZE]> server_{ServerGroupName};
    ScopedBytes<char[LOGIN_ACCOUNT_SIZE]> account_{LoginAccount};
    ScopedValue<smUNITINFO*> player_{PlayerInfo};
    ScopedValue<int> mouseX_{MousePosX}, mouseY_{MousePosY};
};

} // namespace clan_test
