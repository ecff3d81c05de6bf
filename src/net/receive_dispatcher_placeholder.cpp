#include "net/receive_dispatcher.h"

// PLACEHOLDER: waits for the receive dispatcher (link stamps, unwrap and serial checks, the
// message handlers); until then a received message is dropped.
int ReceiveMessage(smRECV_RECORD*) { return 1; }
