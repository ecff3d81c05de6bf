#include "messages/box_requests.h"

// PLACEHOLDER: waits for the request senders; calls are recorded and nothing is sent.
sBOX_REQUEST_LOG BoxRequestLog = {};
int SendResearchReply(int, const uint8_t*, int) {
    ++BoxRequestLog.research;
    return 0;
}
