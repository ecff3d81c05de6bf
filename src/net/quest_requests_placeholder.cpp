#include "net/quest_requests.h"

#include "items/item_record.h"

// Calls of the quest requests, which the quest-flow tests read.
sQUEST_REQUEST_LOG QuestRequestLog = {};

// PLACEHOLDER: waits for the item-process request of the item windows; the call is recorded and
// nothing is sent.
int SendItemProcessRequest(const sITEM* item) {
    ++QuestRequestLog.processRequests;
    QuestRequestLog.lastItemCode = item ? item->itemCode : 0;
    return 0;
}
