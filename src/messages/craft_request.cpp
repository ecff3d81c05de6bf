/*
 * Stamps the size and code into the caller's craft record and sends it on the Data link; null
 * gives 0.
 */
#include "items/item_process_record.h"
#include "net/server_links.h"
#include "net/quest_requests.h"
#include "net/send_path.h"

int SendCraftRequest(sITEM_PROCESS_RECORD* request) {
    if (!request) return 0;
    request->size = ITEM_PROCESS_RECORD_SIZE;
    request->code = MSG_CRAFT_REQUEST;
    return LinkSend(lpConnData, request, ITEM_PROCESS_RECORD_SIZE, 1);
}
