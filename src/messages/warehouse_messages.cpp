// The warehouse reception: parts of the server's warehouse message gathered in one buffer, the
// whole unpacked and checked against its sum before it replaces the warehouse, and the window
// opened on it with a copy of the inventory to fall back on.
#include "messages/warehouse_messages.h"

#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/chat_log.h"
#include "net/connection_table.h"
#include "messages/request_senders.h"
#include "net/server_links.h"
#include "protocol/warehouse_notes.h"
#include "messages/timed_items.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/run_length.h"
#include "world/world_services.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// One reception for the whole process, so a single transfer is gathered at a time; part 0 restarts
// it.
sWAREHOUSE_RECEPTION WarehouseReception = {};

namespace {

constexpr uint32_t FAMILY_SEALED = 0x08010000; // kept only while not yet used
constexpr int SEALED_USED_ABOVE = 1;

// Copies the four bytes because a field inside a message need not be aligned. It has no length of
// its own to test against, so callers check the size first.
int32_t WarehouseWord(const uint8_t* m, int offset) {
    int32_t value;
    std::memcpy(&value, m + offset, 4);
    return value;
}

// The unit's money comes first; PlayerInfo stands in while there is no unit, and with neither the
// amount is 0.
int32_t WarehouseOwnGold() {
    if (PlayerUnit) return PlayerUnit->smCharInfo.money;
    return PlayerInfo ? PlayerInfo->money : 0;
}

bool WarehouseReceptionBlocked() {
    return WarehouseWindow::isOpen || TradeWindow::isOpen || PersonalShopWindow::isOpen ||
           PersonalShopViewWindow::isOpen;
}

// Resets the two counters only. The bytes stay in the buffer, which lets ReceiveWarehousePart call
// this before it unpacks them.
void DropWarehouseTransfer() {
    WarehouseReception.partCount = 0;
    WarehouseReception.filled = 0;
}

// The gold the save's consistency test starts from.
void KeepWarehouseGold(const sWAREHOUSE& block) {
    // The warehouse amount is kept as received, offset included. The sum is widened to 64 bits
    // first, since two large 32-bit amounts could overflow.
    const int32_t own = WarehouseOwnGold();
    ReceivedWarehouseGold = block.gold;
    WarehouseTotals.ownGold = own;
    WarehouseTotals.total = static_cast<int64_t>(own) + block.gold;
}

// Items the warehouse may no longer hold: used sealed items and those whose time ran out.
void DropSpentWarehouseItems(sWAREHOUSE* block) {
    for (sITEM& item : block->items) {
        if (!item.inUse) continue;
        // The upper 16 bits of the code select the family: 0x08010300 masks to 0x08010000 and
        // matches. A count of 1 stays and a count of 2 is cleared, without the chat line an
        // expired item gets.
        if ((item.info.code & 0xFFFF0000u) == FAMILY_SEALED && item.info.count > SEALED_USED_ABOVE) {
            std::memset(static_cast<void*>(&item), 0, sizeof item);
            continue;
        }
        if (IsTimedItemExpired(&item.info)) {
            // One byte longer than the field and zeroed, so the text ends even when the name fills
            // the whole field.
            char name[sizeof item.info.name + 1] = {};
            std::memcpy(name, item.info.name, sizeof item.info.name);
            char line[160];
            std::snprintf(line, sizeof line, "Món đồ đã bị xoá ( %s ) vượt quá thời hạn sử dụng cho phép",
                          name);
            AddChatLine(line);
            std::memset(static_cast<void*>(&item), 0, sizeof item);
        }
    }
}

void OpenReceivedWarehouse() {
    WarehouseWindow::Init();
    WarehouseWindow::page = 0;
    WarehouseWindow::LoadIcons();
    BackupInventory();
    // Without a Data link the window is still set up; only the state message is left out.
    if (!lpConnData) return;
    const sWAREHOUSE_STATE state =
        MakeWareHouseState(GetPlayerFieldNumber(), 1, PlayerInfo ? PlayerInfo->money : 0);
    lpConnData->Send(&state, sizeof state, 1);
}

} // namespace

int UnpackWarehouse(const uint8_t* record, int received, sWAREHOUSE* block) {
    if (!record || !block || received < WAREHOUSE_HEADER_SIZE) return 0;
    const uint32_t sum = static_cast<uint32_t>(WarehouseWord(record, offsetof(sWAREHOUSE_HEADER, dwChkSum)));
    const int32_t stored = WarehouseWord(record, offsetof(sWAREHOUSE_HEADER, packedLength));
    // A packed length of 0 means an empty warehouse, built here without looking at the sum.
    if (stored == 0) {
        std::memset(static_cast<void*>(block), 0, sizeof *block);
        block->gold = WAREHOUSE_MONEY_OFFSET;
        block->weightUsed = EMPTY_WAREHOUSE_WEIGHT;
        KeepWarehouseGold(*block);
        return 1;
    }
    // The packed data never reaches past what arrived.
    if (stored < 0 || stored > received - WAREHOUSE_HEADER_SIZE) return 0;
    // Unpacking goes to a separate block, so data that fails a later test never touches the
    // caller's. A failed allocation gives 0 instead of throwing.
    std::unique_ptr<sWAREHOUSE> unpacked(new (std::nothrow) sWAREHOUSE());
    if (!unpacked) return 0;
    if (DecodeRLELimit(record + WAREHOUSE_HEADER_SIZE, stored, unpacked.get(), sizeof(sWAREHOUSE)) < 0)
        return 0;
    // The sum covers the unpacked block, so it must be tested before DropSpentWarehouseItems
    // clears anything in it.
    if (GetWarehouseSum(unpacked.get()) != sum) return 0;
    if (stored != LastWarehouseLength && LastWarehouseSum != 0 && LastWarehouseSum != sum) return 0;
    std::memcpy(static_cast<void*>(block), unpacked.get(), sizeof *block);
    KeepWarehouseGold(*block);
    DropSpentWarehouseItems(block);
    return 1;
}

int ReceiveWarehousePart(const void* message, int size) {
    if (!message || size < WAREHOUSE_PART_HEADER) return 0;
    const auto* m = static_cast<const uint8_t*>(message);
    const int32_t index = WarehouseWord(m, offsetof(sWAREHOUSE_PART, index));
    const int32_t count = WarehouseWord(m, offsetof(sWAREHOUSE_PART, count));
    const int32_t length = WarehouseWord(m, offsetof(sWAREHOUSE_PART, length));
    // Widened before multiplying, so a huge index cannot wrap round and pass the range test below.
    const int64_t at = static_cast<int64_t>(index) * WAREHOUSE_PART_CHUNK;
    if (index < 0 || length < 0 || at + length > WAREHOUSE_MESSAGE_MAX ||
        length > size - WAREHOUSE_PART_HEADER) {
        DropWarehouseTransfer();
        return 0;
    }
    if (index == 0) {
        std::memset(WarehouseReception.buffer, 0, sizeof WarehouseReception.buffer);
        // A part 0 starts a new transfer: what an earlier, broken one counted is forgotten.
        DropWarehouseTransfer();
    }
    std::memcpy(WarehouseReception.buffer + at, m + WAREHOUSE_PART_HEADER, static_cast<size_t>(length));
    // Keeps the furthest end, so a part arriving after a later one does not shrink the record.
    if (at + length > WarehouseReception.filled)
        WarehouseReception.filled = static_cast<int32_t>(at + length);

    // With a count of 3, parts 0 and 1 raise partCount to 1 and 2, and the third part finds 2 < 2
    // false and goes on to unpack. While a window blocks the reception, the part is still stored
    // and counted.
    if (WarehouseReception.partCount < count - 1 || WarehouseReceptionBlocked()) {
        ++WarehouseReception.partCount;
        return 0;
    }
    // Saved first because the reset below zeroes it; resetting before the unpack also means a
    // failed record leaves no counts behind.
    const int filled = WarehouseReception.filled;
    DropWarehouseTransfer();
    if (!UnpackWarehouse(WarehouseReception.buffer, filled, &WarehouseWindow::block)) return 0;
    OpenReceivedWarehouse();
    return 1;
}

// The keeper's message itself is returned unchanged as the request. A weight exactly at the limit
// is still accepted.
int OnWarehouseOpen(const void* message, int size) {
    if (!message || size < 8) return 0;
    if (PlayerInfo && PlayerInfo->weight > PlayerInfo->weightLimit) {
        MessageBoxWindow::ShowText("Không thể mang thêm được nữa ");
        return 0;
    }
    if (!lpConnData || WarehouseWindow::isOpen || TradeWindow::isOpen) return 0;
    return lpConnData->Send(message, size, 1) ? 1 : 0;
}
