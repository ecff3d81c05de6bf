#include "clan/clan_windows.h"

#include <cstdio>
#include <cstring>

namespace {
void KeepText(char* out, int size, const char* text) {
    std::snprintf(out, static_cast<size_t>(size), "%s", text ? text : "");
}
} // namespace

// PLACEHOLDER: the castle board, the siege interface and the clan notice board wait for the castle
// windows; the calls are only kept in ClanPlaceholderLog.
ClanEventCalls ClanPlaceholderLog = {};
uint8_t SiegeDataBlock[SIEGE_DATA_SIZE] = {};

int OnSiegeMoneyAnswer(int left, int paid) {
    ClanPlaceholderLog.moneyLeft = left;
    ClanPlaceholderLog.moneyPaid = paid;
    return 1;
}
int ClanNoticeBoard::RequestInfo() {
    ++ClanPlaceholderLog.noticeRequested;
    return 1;
}
int SiegeWindow::OpenMovieWindow(const char* first, const char* second) {
    KeepText(ClanPlaceholderLog.movieTexts[0], sizeof ClanPlaceholderLog.movieTexts[0], first);
    KeepText(ClanPlaceholderLog.movieTexts[1], sizeof ClanPlaceholderLog.movieTexts[1], second);
    return 1;
}
int SiegeWindow::ApplyOwnerBuff(int value) {
    ClanPlaceholderLog.ownerBuff = value;
    return 1;
}
int SiegeWindow::OpenCastleMenu() {
    ++ClanPlaceholderLog.castleMenuOpened;
    return 1;
}
int SiegeWindow::SetSiegeScores(const void*, int size) {
    ClanPlaceholderLog.scoresSize = size;
    return 1;
}
