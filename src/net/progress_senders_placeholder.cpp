#include "net/progress_senders.h"

// PLACEHOLDER: the requests wait for the request senders; nothing is sent.
int SendLevelStatus() {
    return 0;
}
// PLACEHOLDER: see SendLevelStatus.
int SendRemovedItemCount(int) {
    return 0;
}
// PLACEHOLDER: see SendLevelStatus.
int ResendCharInfo(int) {
    return 0;
}
// PLACEHOLDER: see SendLevelStatus.
int SendNetMode(int) {
    return 0;
}
// PLACEHOLDER: see SendLevelStatus.
int SendItemUsed(const sITEMINFO*) {
    return 0;
}

// PLACEHOLDER: waits for the clan requests; the code is taken without the castle-field rule or
// the clan-flag refresh.
int32_t ActiveClanCode = 0;
int SetActiveClanCode(int code, int) {
    ActiveClanCode = code;
    return 1;
}

// PLACEHOLDER: the wait's start waits for the network upkeep that sets and watches it.
uint32_t CharRequestWaitStart = 0;
