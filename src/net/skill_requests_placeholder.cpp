#include "net/request_senders.h"

// PLACEHOLDER: waits for the skill, party, clan and siege requests; nothing is sent.
int SendWindowOpenReport(int, int) {
    return 0;
}
