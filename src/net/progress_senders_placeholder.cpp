#include "net/progress_senders.h"

// PLACEHOLDER: waits for the item-use report of the request senders; nothing is sent.
int SendItemUsed(const sITEMINFO*) {
    return 0;
}
