#include "clan/clan_windows.h"

// PLACEHOLDER: the clan notice board waits for its window; the calls are only kept in
// ClanPlaceholderLog.
ClanEventCalls ClanPlaceholderLog = {};

int ClanNoticeBoard::RequestInfo() {
    ++ClanPlaceholderLog.noticeRequested;
    return 1;
}
