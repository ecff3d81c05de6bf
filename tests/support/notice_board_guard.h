// Keeps the clan notice board's state for the life of the object and puts it back after: its
// fields, its frame and its lists. Any test whose code reaches the board declares one.
#pragma once

#include "clan/castle/notice_board.h"
#include "support/kept_globals.h"

#include <string>
#include <vector>

namespace testing_support {

class NoticeBoardGuard : private KeptGlobals {
  public:
    NoticeBoardGuard() : listValues_(ClanNoticeBoard::listValues), noteLines_(ClanNoticeBoard::noteLines) {
        using B = ClanNoticeBoard;
        Keep(B::state), Keep(B::page), Keep(B::listMarks), Keep(B::bigMark), Keep(B::bigMarkRetry);
        Keep(B::bigMarkSlot), Keep(B::listMarkCodes), Keep(B::listMarkSlots), Keep(B::listMarkRetry);
        Keep(B::totalIncome), Keep(B::tax), Keep(B::totalMoney), Keep(B::markNumber), Keep(B::clanName);
        Keep(B::chiefName), Keep(B::withdrawOpen), Keep(B::requestPending), Keep(B::rewardMoney);
        Keep(B::frame);
    }
    ~NoticeBoardGuard() {
        ClanNoticeBoard::listValues = listValues_;
        ClanNoticeBoard::noteLines = noteLines_;
    }
    // The board as the process starts: closed and empty.
    static void Clear() {
        using B = ClanNoticeBoard;
        B::state = B::page = 0;
        B::bigMark = nullptr;
        B::bigMarkRetry = 0;
        B::bigMarkSlot = -1;
        for (int r = 0; r < NOTICE_BOARD_ROWS; ++r) {
            B::listMarks[r] = nullptr;
            B::listMarkCodes[r] = B::listMarkSlots[r] = -1;
            B::listMarkRetry[r] = 0;
        }
        B::totalIncome = B::tax = B::totalMoney = B::markNumber = 0;
        B::listValues.clear();
        B::noteLines.clear();
        B::clanName[0] = B::chiefName[0] = 0;
        B::withdrawOpen = B::requestPending = B::rewardMoney = 0;
        B::frame = {};
    }

  private:
    std::vector<std::string> listValues_, noteLines_;
};

} // namespace testing_support
