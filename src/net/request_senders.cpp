/*
 * Builds small fixed messages on the stack and hands them to LinkTransmit, which neither wraps
 * them nor uses up a send serial.
 */
#include "net/request_senders.h"

#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/net_atomic.h"
#include "net/send_path.h"

int SendLinkCheck(int value, smCONNECTION* connection) {
    // The size word must equal sizeof message: Transmit, unlike Send, does not compare the two.
    const int32_t message[6] = {24, static_cast<int32_t>(MSG_LINK_CHECK), 0, value, 0, 0};
    return LinkTransmit(connection, message, sizeof message, 1);
}

int SendCharInfoRequest(smCONNECTION* connection, int unitId) {
    // Transmit does not look at the socket, so without this test a closed link could still take
    // the message and give 1.
    if (!connection || !AtomicGet(connection->sock)) return 0;
    const int32_t message[6] = {24, static_cast<int32_t>(MSG_REQUEST_CHAR_INFO), unitId, 0, 0, 0};
    return LinkTransmit(connection, message, sizeof message, 1);
}
