#include "net/progress_senders.h"

// PLACEHOLDER: waits for the item-use report of the request senders; nothing is sent.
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
