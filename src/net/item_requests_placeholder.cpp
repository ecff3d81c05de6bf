#include "net/item_requests.h"

// PLACEHOLDER: waits for the item and item-window requests; nothing is sent.
int SendItemToUserServer(const sITEMINFO*) {
    return 0;
}
