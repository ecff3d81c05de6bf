#include "net/request_senders.h"

// PLACEHOLDER: waits for the request senders; nothing is sent.
int SendClanTimeStamp() {
    return 0;
}
// PLACEHOLDER: waits for the request senders; nothing is sent.
int SendAreaCommand(uint32_t, int, int, int, int) {
    return 0;
}
