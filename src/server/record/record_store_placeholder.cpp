#include "server/core/player_info.h"
#include "server/record/record_store.h"
#include "server/server_services.h"

// PLACEHOLDER: waits for the record item checks; nothing is checked.
int rsCheckRecordItems(rsPLAYINFO*, void*) {
    return 1;
}
// PLACEHOLDER: waits for the potion counts; the record keeps the counts it has.
int rsPutPotionCounts(rsPLAYINFO*, sRECORD_GAME*) {
    return 1;
}
// PLACEHOLDER: waits for the timed effects of a loaded record; the record keeps the times it has.
int rsPutTimedState(rsPLAYINFO*, sRECORD_GAME*) {
    return 1;
}
// PLACEHOLDER: waits for the level gift and its setting; the record keeps the marker it has.
int rsStoreLevelGiftLevel(rsPLAYINFO*, sCHAR_RECORD*) {
    return 1;
}
// PLACEHOLDER: waits for the gift files; nothing is written.
int rsSaveGiftList(rsPLAYINFO* player) {
    ServerPlaceholderLog.giftListSaves++;
    ServerPlaceholderLog.lastSavedGiftList = player ? player->pGiftList : nullptr;
    return 0;
}
