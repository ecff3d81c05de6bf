// The item reset window of the trade family: a mixed or aged item and the reset stone; no fee.
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/process_outcomes.h"
#include "messages/process_requests.h"
#include "items/process_windows.h"
#include "items/trade_family.h"
#include "messages/game_save.h"
#include "messages/net_services.h"

#include <cstddef>
#include <cstring>

int32_t ItemResetWindow::isOpen = 0;
// Set when the stone lands in its slot; cleared when it is taken back, when processing starts and
// when the window closes.
int32_t ItemResetWindow::stonePlaced = 0;
int32_t ItemResetWindow::slotChecksum = 0;
sITEM ItemResetWindow::items[2];
// Copy of both slots taken as the request is sent; OnResult uses it to delete the spent items.
sITEM ItemResetWindow::backup[2];

namespace {

constexpr int RESET_SLOTS = 2, RESET_ITEM_SLOT = 0, RESET_STONE_SLOT = 1;
constexpr uint32_t RESET_STONE_FAMILY = 0x080B0000, RESET_STONE_LOW = 0x6900;
// The reply is read at the request's item offset, so the two layouts have to agree there.
constexpr int RESET_REPLY_ITEM_AT = offsetof(sITEM_RESET_REQUEST, item);
constexpr int RESET_MESSAGE_NO_ROOM = 0, RESET_MESSAGE_STONE_IN = 86, RESET_MESSAGE_NO_ITEM = 87,
              RESET_MESSAGE_BUSY = 88, RESET_MESSAGE_FAILED = 89, RESET_MESSAGE_DONE = 90;

bool IsResetStone(uint32_t code) {
    return (code & 0xFFFF0000u) == RESET_STONE_FAMILY && (code & 0xFFFF) == RESET_STONE_LOW;
}

bool Resettable(const sITEMINFO& info) {
    return info.specialKind == 1 || info.specialKind == 2;
}

} // namespace

int ItemResetWindow::FitHeldItem(sITEM* item) {
    if (!item) return 0;
    ClearFit();
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    const uint32_t code = item->info.code;
    if (IsResetStone(code)) return FitHeldItemInCell(item, left + 241, y0 + 224, FAMILY_ITEM_RESET);
    // Other items of the stone's family share its upper half and fit neither slot.
    if ((code & 0xFFFF0000u) == RESET_STONE_FAMILY) return 0;
    if (!FitHeldItemInBox(item, left + 58, y0 + 193, left + 123, y0 + 280, FAMILY_ITEM_RESET)) return 0;
    // The item lies over the box but may not go in: the result stays 1, and the refused state is
    // what stops ClickHeldItem.
    if (!Resettable(item->info)) TradeFamily.cursorState = CURSOR_REFUSED;
    return 1;
}

int ItemResetWindow::ClickHeldItem(sITEM* item) {
    if (!item) return 0;
    if ((item->info.code & 0xFFFF) == RESET_STONE_LOW && !items[RESET_ITEM_SLOT].inUse) {
        MessageBoxWindow::ShowMessage(RESET_MESSAGE_NO_ITEM);
        TradeFamily.cursorState = CURSOR_REFUSED;
        return 0;
    }
    if (TradeFamily.cursorState == CURSOR_NONE || TradeFamily.cursorState == CURSOR_REFUSED) return 0;
    return PlaceHeldItem(item);
}

int ItemResetWindow::PlaceHeldItem(sITEM* item) {
    if (!item || !item->inUse) return 0;
    if (IsResetStone(item->info.code)) {
        // The stone goes in only after the item, and PickUp does not release the item before the
        // stone; together they keep a stone from lying alone.
        if (!items[RESET_ITEM_SLOT].inUse || items[RESET_STONE_SLOT].inUse) return 0;
        TakeHeldIntoSlot(item, &items[RESET_STONE_SLOT]);
        stonePlaced = 1;
        return 1;
    }
    if (!Resettable(item->info) || items[RESET_ITEM_SLOT].inUse) return 0;
    TakeHeldIntoSlot(item, &items[RESET_ITEM_SLOT]);
    return 1;
}

int ItemResetWindow::PickUp(int x, int y, int click) {
    if (!click) return PickUpFromSlots(items, RESET_SLOTS, x, y, 0, 0);
    if (ItemRequestPending) return 0;
    // HitSlot counts from 1, so hit 2 is the stone's slot 1. The slot is looked up before anything
    // is lifted, so that the stone rule below can still stop the pick-up.
    const int hit = HitSlot(items, RESET_SLOTS, x, y, 0);
    if (!hit) return 0;
    if (hit - 1 == RESET_ITEM_SLOT && items[RESET_STONE_SLOT].inUse) {
        MessageBoxWindow::ShowMessage(RESET_MESSAGE_STONE_IN);
        return 0;
    }
    PickUpFromSlots(items, RESET_SLOTS, x, y, 1, 0);
    if (hit - 1 == RESET_STONE_SLOT) stonePlaced = 0;
    return hit;
}

int ItemResetWindow::ReturnItems() {
    // When the slots cannot be returned, isOpen and stonePlaced stay as they are.
    if (!ReturnSlotsToBag(items, RESET_SLOTS)) return 0;
    stonePlaced = 0;
    isOpen = 0;
    InventoryWindow::RecalcWeight();
    return 1;
}

int ItemResetWindow::Cancel() {
    if (items[RESET_STONE_SLOT].inUse) {
        MessageBoxWindow::ShowMessage(RESET_MESSAGE_BUSY);
        return 0;
    }
    if (items[RESET_ITEM_SLOT].inUse) {
        // The search gets a copy, so nothing it may write reaches the slot.
        sITEM probe = items[RESET_ITEM_SLOT];
        if (!FindFreeBagPosition(&probe)) {
            ShowBagSpaceWarning();
            return 0;
        }
    }
    return ReturnItems();
}

int ItemResetWindow::Start() {
    // Testing the stone is enough, as the placing rules want an item in before it.
    if (HeldItem.inUse || !items[RESET_STONE_SLOT].inUse) return 0;
    sITEM probe = items[RESET_ITEM_SLOT];
    // Room is checked before processing starts because the result is meant for the bag.
    if (!FindFreeBagPosition(&probe)) {
        MessageBoxWindow::ShowMessage(RESET_MESSAGE_NO_ROOM);
        return 0;
    }
    if (!StartProcessing(false)) return 0;
    stonePlaced = 0;
    return 1;
}

int ItemResetWindow::SendRequest() {
    if (ItemRequestPending) return 0;
    // Set before sending: it blocks a second request and keeps PickUp from lifting a slot while
    // the answer is awaited.
    ItemRequestPending = 1;
    std::memcpy(static_cast<void*>(backup), items, sizeof backup);
    sITEM_RESET_REQUEST request = {};
    request.head.size = ITEM_RESET_REQUEST_SIZE;
    request.head.code = MSG_ITEM_RESET_REQUEST;
    request.number = ++ProcessRequestNumber;
    if (items[RESET_ITEM_SLOT].inUse) request.item = items[RESET_ITEM_SLOT];
    if (items[RESET_STONE_SLOT].inUse) {
        request.stoneCode = items[RESET_STONE_SLOT].info.code;
        request.stoneSerial = items[RESET_STONE_SLOT].info.serial;
        request.stoneChecksum = items[RESET_STONE_SLOT].info.checksum;
    }
    SendItemResetRequest(&request);
    return 1;
}

int ItemResetWindow::ComputeSlotChecksum() {
    slotChecksum = SlotKeySum(items, RESET_SLOTS);
    return slotChecksum;
}

int ItemResetWindow::OnResult(const void* message, int size) {
    // The reply must be long enough for the whole item even on a failure, since the size is tested
    // before the result is read.
    if (!message || size < RESET_REPLY_ITEM_AT + static_cast<int>(sizeof(sITEM))) return 0;
    // A reply that finds the window closed only ends the request and clears the backup; no item is
    // added.
    if (!isOpen) {
        EndProcessRequest();
        ClearItemSlots(backup, RESET_SLOTS);
        return 1;
    }
    const auto* m = static_cast<const uint8_t*>(message);
    int32_t result = 0;
    // Bytes 12 to 15 hold the result, nonzero for success; copying them avoids an unaligned read.
    std::memcpy(&result, m + 12, 4);
    if (result != 0) {
        sITEM made = {};
        MakeItemSlot(ReplyItemInfo(m, RESET_REPLY_ITEM_AT), &made);
        AddOrThrowItem(&made);
        MessageBoxWindow::ShowMessage(RESET_MESSAGE_DONE);
        SendMoneyState();
        SaveGame();
    } else {
        SendMoneyState();
        MessageBoxWindow::ShowMessage(RESET_MESSAGE_FAILED);
    }
    // Runs on success and failure alike, so the item and the stone are spent either way. The
    // delete works from the backup and so has to precede its clearing.
    DeleteBackedUpItems(backup, RESET_SLOTS);
    ClearItemSlots(items, RESET_SLOTS);
    ClearItemSlots(backup, RESET_SLOTS);
    isOpen = 0;
    stonePlaced = 0;
    EndProcessRequest();
    InventoryWindow::RecalcWeight();
    return 1;
}
