#include "net/message_families.h"

// PLACEHOLDER: waits for the trade and personal-shop messages; nothing changes.
int RecvTradeMessage(smCONNECTION*, const void*, int) {
    return 1;
}
