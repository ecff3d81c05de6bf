#include "clan/clan_windows.h"

#include <cstdio>
#include <cstring>

namespace {
void KeepText(char* out, int size, const char* text) {
    std::snprintf(out, static_cast<size_t>(size), "%s", text ? text : "");
}
} // namespace

// PLACEHOLDER: the clan module, the castle board, the siege interface and the level-up hints wait
// for the clan subsystem; the calls are only kept in ClanPlaceholderLog.
ClanEventCalls ClanPlaceholderLog = {};
uint8_t SiegeDataBlock[SIEGE_DATA_SIZE] = {};

int OpenClanMenu() {
    ++ClanPlaceholderLog.menuOpened;
    return 1;
}
int OnClanInvitation(const char* clanName, const char* inviterName) {
    KeepText(ClanPlaceholderLog.invitationClan, sizeof ClanPlaceholderLog.invitationClan, clanName);
    KeepText(ClanPlaceholderLog.inviterName, sizeof ClanPlaceholderLog.inviterName, inviterName);
    return 1;
}
int OnClanJoinAccepted(int value, const char* block, const char* text, int classCode, int level) {
    ClanPlaceholderLog.joinValue = value;
    KeepText(ClanPlaceholderLog.joinBlock, sizeof ClanPlaceholderLog.joinBlock, block);
    KeepText(ClanPlaceholderLog.joinText, sizeof ClanPlaceholderLog.joinText, text);
    ClanPlaceholderLog.joinClass = classCode;
    ClanPlaceholderLog.joinLevel = level;
    return 1;
}
int RefreshClanData() {
    ++ClanPlaceholderLog.dataRefreshed;
    return 1;
}
int OnSiegeMoneyAnswer(int left, int paid) {
    ClanPlaceholderLog.moneyLeft = left;
    ClanPlaceholderLog.moneyPaid = paid;
    return 1;
}
int LevelUpHint::OnFirstItem(uint32_t itemCode) {
    ClanPlaceholderLog.firstItem = itemCode;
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
