#include "server/core/player_info.h"
#include "server/record/record_store.h"
#include "server/server_services.h"

// PLACEHOLDER: waits for the level gift rules; the next gift level stays as it is.
int rsSetNextGiftLevel(rsPLAYINFO*, smUNITINFO*) {
    return 1;
}
// PLACEHOLDER: waits for the event-gift markers; every gift counts as given.
int rsHasEventGift(const char*, int) {
    return 1;
}
// PLACEHOLDER: waits for the event-gift markers; nothing is marked.
int rsMarkEventGift(const char*, int) {
    return 0;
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
