#include "clan/clan_windows.h"

// PLACEHOLDER: the clan module and the castle windows wait for the clan subsystem; they do
// nothing and draw nothing.
int InitClanModule(int) {
    return 1;
}
int ClanModuleMain() {
    return 1;
}
int DrawClanModule() {
    return 1;
}
int CloseClanModule() {
    return 1;
}
int ClanNoticeBoard::Init() {
    return 1;
}
int ClanNoticeBoard::Draw() {
    return 1;
}
int ClanNoticeBoard::DrawText() {
    return 1;
}
int ClanNoticeBoard::Main() {
    return 1;
}
int ClanNoticeBoard::Close() {
    return 1;
}
int ClanNoticeBoard::KeyDown() {
    return 1;
}
int ClanNoticeBoard::LButtonDown(int, int) {
    return 1;
}
int ClanNoticeBoard::LButtonUp(int, int) {
    return 1;
}
int ClanNoticeBoard::RButtonDown(int, int) {
    return 1;
}
int ClanNoticeBoard::RButtonUp(int, int) {
    return 1;
}
// PLACEHOLDER: waits for the clan notice board; the fetched page is not shown.
int ClanNoticeBoard::OnReply(int, const char*) {
    return 1;
}
int SiegeWindow::Init() {
    return 1;
}
int SiegeWindow::Draw() {
    return 1;
}
int SiegeWindow::DrawText() {
    return 1;
}
int SiegeWindow::Main() {
    return 1;
}
int SiegeWindow::LButtonDown(int, int) {
    return 1;
}
int SiegeWindow::LButtonUp(int, int) {
    return 1;
}
// PLACEHOLDER: waits for the castle settings; the rate stays as set (0, no tax).
int32_t CastleTax::percent = 0;
int CastleTax::GetPercent() {
    return percent;
}
