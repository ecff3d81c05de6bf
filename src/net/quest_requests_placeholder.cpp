#include "net/quest_requests.h"

#include "items/item_record.h"

// PLACEHOLDER: waits for the request senders of the network layer; the calls are recorded and
// nothing is sent.
sQUEST_REQUEST_LOG QuestRequestLog = {};

int SendUserCommand(uint32_t code, int a, int b, int c, int d) {
    ++QuestRequestLog.userCommands;
    QuestRequestLog.lastCode = code;
    QuestRequestLog.lastValues[0] = a;
    QuestRequestLog.lastValues[1] = b;
    QuestRequestLog.lastValues[2] = c;
    QuestRequestLog.lastValues[3] = d;
    return 0;
}
int SendItemProcessRequest(const sITEM* item) {
    ++QuestRequestLog.processRequests;
    QuestRequestLog.lastItemCode = item ? item->itemCode : 0;
    return 0;
}
