#include "messages/game_save.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "items/item_services.h"
#include "messages/chat_input.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/protocol.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/run_length.h"
#include "world/world_services.h"

#include <cstring>
#include <memory>
#include <new>

sWAREHOUSE_TOTALS WarehouseTotals = {};
int SaveOwedAfterAnswer = 0;
int32_t ReceivedWarehouseGold = 0;
uint32_t LastWarehouseSum = 0;
int32_t LastWarehouseLength = 0;

namespace {

// The one record object the client builds each save in.
sCHAR_RECORD SaveRecord;

static_assert(WAREHOUSE_HEADER_SIZE + WAREHOUSE_PACK_LIMIT + WAREHOUSE_PADDING <= WAREHOUSE_MESSAGE_MAX);

// What refuses any save, the one awaited and the quit save aside.
bool SaveCannotBeMade() {
    return !lpConnData || !PlayerUnit || PlayerUnit->smCharInfo.classCode == 0 || TradeWindow::isOpen ||
           WarehouseWindow::isOpen;
}

void SendSave() {
    MakeCharRecord(&SaveRecord, &PlayerUnit->smCharInfo, InventoryWindow::page1, InventoryWindow::page2,
                   &HeldItem);
    SendCharRecord(&SaveRecord, lpConnData);
    // 0 means no save pending, so a save sent at clock 0 is stamped 1.
    dwSaveSentTime = GameClock ? GameClock : 1;
    SaveOwedAfterAnswer = 0;
}

} // namespace

int SaveGame() {
    if (SaveCannotBeMade() || QuitSaveSent) return 0;
    // Mend: a save asked for while one waits for its answer was dropped, so the change that asked
    // for it (gold, an item, the quit's last steps) reached no record until the automatic save
    // minutes later, and the quit's own save was lost whole. It still waits (one save at a time),
    // and goes as soon as the answer comes.
    if (dwSaveSentTime != 0) {
        SaveOwedAfterAnswer = 1;
        return 0;
    }
    SendSave();
    return 1;
}

void SendOwedSave() {
    if (!SaveOwedAfterAnswer || dwSaveSentTime != 0) return;
    SaveOwedAfterAnswer = 0;
    // Owed by a call made before the quit save was marked (the quit's own, among them): the quit
    // waits for this one's answer too.
    if (!SaveCannotBeMade()) SendSave();
}

int IsGameSaveAcknowledged() {
    return dwSaveSentTime == 0 ? 1 : 0;
}

int CheckAutoSave() {
    int sent = 0;
    if (static_cast<int32_t>(GameClock - dwAutoSaveTime) >= 0 && IsGameSaveAcknowledged() == 1)
        sent |= SaveGame();
    if (dwSaveSentTime == 0 || GameClock - dwSaveSentTime <= SAVE_RETRY_AFTER) return sent;
    if (!QuitSaveSent) {
        SaveRetryCount++;
        dwSaveSentTime = 0;
        sent |= SaveGame();
    } else if (SaveOwedAfterAnswer && !SaveCannotBeMade()) {
        // After the quit save nothing new is saved, and clearing the pending flag would only end
        // the quit's wait as if the answer had come. But the quit's own save, owed behind the
        // unanswered one, goes in its place: waiting on that answer would lose it with it.
        SaveRetryCount++;
        SendSave();
        sent = 1;
    }
    return sent;
}

int SendWarehouseData(sWAREHOUSE* block, void* copyTarget) {
    if (!copyTarget && QuitSaveSent) return 0;
    const int32_t ownGold = PlayerUnit ? PlayerUnit->smCharInfo.money : 0;
    const bool balanced = static_cast<int64_t>(ownGold) + block->gold == WarehouseTotals.total;
    WarehouseTotals = {};
    if (!balanced) return 0;

    for (sITEM& item : block->items)
        if (item.inUse == 0) std::memset(static_cast<void*>(&item), 0, sizeof(item));

    std::unique_ptr<uint8_t[]> message(new (std::nothrow) uint8_t[WAREHOUSE_MESSAGE_MAX]());
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[sizeof(sWAREHOUSE)]);
    if (!message || !scratch) {
        Logger::Instance()->Log(LOG_ERROR, "warehouse save: no memory for the message");
        return 0;
    }
    uint8_t* packed = message.get() + WAREHOUSE_HEADER_SIZE;
    const int packedLength = EncodeRLELimit(block, packed, sizeof(sWAREHOUSE), WAREHOUSE_PACK_LIMIT);
    int produced = 0;
    DecodeRLELimit(packed, packedLength, scratch.get(), sizeof(sWAREHOUSE), &produced);
    if (produced != static_cast<int>(sizeof(sWAREHOUSE)) ||
        std::memcmp(scratch.get(), block, sizeof(sWAREHOUSE)))
        return 0;

    const uint32_t sum = GetWarehouseSum(block);
    ReceivedWarehouseGold = 0;
    const int32_t length = packedLength + WAREHOUSE_EMPTY_SIZE;
    uint8_t* m = message.get();
    sWAREHOUSE_HEADER header = MakeMessage<sWAREHOUSE_HEADER>(MSG_WAREHOUSE_DATA);
    header.head.size = length;
    header.dwChkSum = static_cast<int32_t>(sum);
    header.version = WAREHOUSE_BLOCK_VERSION;
    if (!copyTarget) {
        header.moneyCheck = static_cast<int32_t>(MakeWarehouseCheck(sum, block->gold));
        header.goldCheck = static_cast<int32_t>(MakeWarehouseCheck(sum, ownGold));
    }
    header.packedLength = packedLength;
    std::memcpy(m, &header, sizeof header);
    LastWarehouseSum = sum;
    LastWarehouseLength = packedLength;
    if (copyTarget) {
        std::memcpy(copyTarget, m, WAREHOUSE_MESSAGE_MAX);
        return 1;
    }

    sWAREHOUSE_PART part;
    for (int index = 0, size; (size = BuildWarehousePart(m, length, index, ownGold, &part)) > 0; ++index)
        if (lpConnData) lpConnData->Send(&part, size, 1);
    SaveGame();
    return 1;
}

int SaveWarehouse(sWAREHOUSE* block) {
    return SendWarehouseData(block, nullptr);
}
