#include "server/log/server_logs.h"
#include "server/server_services.h"

// PLACEHOLDER: waits for the server's log files; the line is only noted.
int WritePlayerCountLog() {
    ServerPlaceholderLog.playerCountLogs++;
    return 0;
}
// PLACEHOLDER: waits for the player report; the thread ends at once.
DWORD WINAPI rsPlayerReportThread(LPVOID) {
    return 0;
}
