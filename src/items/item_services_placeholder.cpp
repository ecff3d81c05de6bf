#include "items/item_services.h"

ItemPlaceholderCalls ItemPlaceholderLog = {};

// PLACEHOLDER: waits for the item-use actions' warehouse take notice; counted, nothing is sent.
int SendWarehouseTakeNotice(const sITEM* item) {
    if (!item) return 0;
    ItemPlaceholderLog.warehouseTakeNotices++;
    ItemPlaceholderLog.lastNoticeCode = item->info.code;
    return 1;
}
