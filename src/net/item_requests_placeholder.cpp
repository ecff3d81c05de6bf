#include "net/request_senders.h"

// PLACEHOLDER: waits for the item requests; nothing is sent.
int SendItemUsed(const sITEMINFO*) {
    return 0;
}
