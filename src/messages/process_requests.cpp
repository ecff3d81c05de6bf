/*
 * Five senders share one helper and differ only in the record length and message code they pass to
 * it. The helper stamps both into the caller's own record and hands the record to the Data link,
 * so a window builds its fields first and calls its sender last.
 */
#include "messages/process_requests.h"

#include "items/item_process_record.h"
#include "net/send_path.h"
#include "net/server_links.h"

#include <cstring>

namespace {

int SendWindowRecord(void* request, int size, uint32_t code) {
    // Null gives 0 before the write below, which overwrites the record's first eight bytes.
    if (!request) return 0;
    // The record keeps its header whether or not the Data link takes it.
    auto* bytes = static_cast<uint8_t*>(request);
    const int32_t header[2] = {size, static_cast<int32_t>(code)};
    std::memcpy(bytes, header, sizeof header);
    return LinkSend(lpConnData, bytes, size, 1);
}

} // namespace

int SendItemProcessRequest(sITEM_PROCESS_RECORD* request) {
    return SendWindowRecord(request, ITEM_PROCESS_RECORD_SIZE, MSG_ITEM_PROCESS);
}

int SendCraftOpenRequest(sITEM_PROCESS_RECORD* request) {
    return SendWindowRecord(request, ITEM_PROCESS_RECORD_SIZE, MSG_CRAFT_OPEN);
}

int SendManufactureRequest(void* request) {
    return SendWindowRecord(request, MANUFACTURE_REQUEST_SIZE, MSG_MANUFACTURE_REQUEST);
}

int SendItemResetRequest(void* request) {
    return SendWindowRecord(request, ITEM_RESET_REQUEST_SIZE, MSG_ITEM_RESET_REQUEST);
}

int SendSmeltingRequest(void* request) {
    return SendWindowRecord(request, SMELTING_REQUEST_SIZE, MSG_SMELTING_REQUEST);
}
