// The requests the quest and item flows send.
#pragma once

#include <cstdint>

struct sITEM;

constexpr uint32_t MSG_QUEST_ABANDON = 0x48470102;
constexpr uint32_t MSG_EVENT_ITEMS_REMOVED = 0x4847005B;
// A user command: the code with four values.
int SendUserCommand(uint32_t code, int a, int b, int c, int d);
// MSG_ITEM_PROCESS (980 bytes) with the item record at offset 16.
int SendItemProcessRequest(const sITEM* item);
// Calls of the senders above, for the tests of the quest flows.
struct sQUEST_REQUEST_LOG {
    int userCommands, processRequests;
    uint32_t lastCode;
    int lastValues[4];
    uint32_t lastItemCode;
};
extern sQUEST_REQUEST_LOG QuestRequestLog;
