#include "clan/clan_windows.h"

// PLACEHOLDER: the clan notice board waits for its window; it does nothing and draws nothing.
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
// PLACEHOLDER: waits for the castle settings; the rate stays as set (0, no tax).
int32_t CastleTax::percent = 0;
int CastleTax::GetPercent() {
    return percent;
}
