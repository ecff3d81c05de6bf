/*
 * Packs a party command and its member id, both unchecked, into a zeroed message.
 */
#include "protocol/party_requests.h"

sPARTY_COMMAND MakePartyCommand(int32_t command, int32_t memberId) {
    sPARTY_COMMAND m = MakeMessage<sPARTY_COMMAND>(MSG_PARTY_COMMAND);
    m.command = command;
    m.memberId = memberId;
    return m;
}
