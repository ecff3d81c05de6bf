#include "server/core/player_info.h"
#include "server/record/record_store.h"
#include "server/server_services.h"

#include <cstdio>

// PLACEHOLDER: waits for the record files; nothing is written and the write fails.
int rsWriteRecordFile(rsPLAYINFO*, const char* name, void*) {
    ServerPlaceholderLog.recordWrites++;
    snprintf(ServerPlaceholderLog.lastWrittenName, sizeof ServerPlaceholderLog.lastWrittenName, "%s",
             name ? name : "");
    return 0;
}
// PLACEHOLDER: waits for the record files; the player's list is only noted.
int rsMergeDropList(rsPLAYINFO* player) {
    ServerPlaceholderLog.dropListMerges++;
    return player && player->lpRecordDataBuff ? 1 : 0;
}
// PLACEHOLDER: waits for the record item checks; nothing is checked.
int rsCheckRecordItems(rsPLAYINFO*, void*) {
    return 1;
}
// PLACEHOLDER: waits for the gift files; nothing is written.
int rsSaveGiftList(rsPLAYINFO* player) {
    ServerPlaceholderLog.giftListSaves++;
    ServerPlaceholderLog.lastSavedGiftList = player ? player->pGiftList : nullptr;
    return 0;
}
// PLACEHOLDER: waits for the record save thread; there is none to wake.
int rsWakeRecordSaveThread() {
    ServerPlaceholderLog.recordSaveWakes++;
    return 0;
}
// PLACEHOLDER: waits for the record save queue; there is none to free.
void rsFreeRecordSaveQueue() {}
