#include "net/request_senders.h"

#include "net/send_path.h"

int SendLinkCheck(int value, smCONNECTION* connection) {
    const int32_t message[6] = {24, static_cast<int32_t>(MSG_LINK_CHECK), 0, value, 0, 0};
    return LinkTransmit(connection, message, sizeof message, 1);
}
